#include "quadro_cartella.h"

#include "folder/disk_room.h"
#include "folder/file_names.h"
#include "piano_lotto.h"
#include "progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// In-flight and left intervals named one by one up to this many.
constexpr std::size_t NamedIntervals = 10;

using Clock = std::chrono::system_clock;

// "06/05/2026 14:03:22", by the machine's time zone.
std::string TimeText(Clock::time_point when)
{
    const std::time_t seconds = Clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
    return text;
}

// "3 giorni 4 h", "1 h 23 min", "23 min", "45 s".
std::string DurationText(double seconds)
{
    const auto whole = static_cast<std::uint64_t>(std::llround(std::max(seconds, 0.0)));
    const std::uint64_t days = whole / 86400;
    const std::uint64_t hours = whole / 3600 % 24;
    const std::uint64_t minutes = whole / 60 % 60;
    if (days > 0)
        return std::to_string(days) + (days == 1 ? " giorno" : " giorni") +
               (hours > 0 ? " " + std::to_string(hours) + " h" : "");
    if (hours > 0)
        return std::to_string(hours) + " h" + (minutes > 0 ? " " + std::to_string(minutes) + " min" : "");
    if (minutes > 0)
        return std::to_string(minutes) + " min";
    return std::to_string(whole) + " s";
}

// The rate's window, at most RateWindow: "nell'ultimo minuto", "negli
// ultimi 10 minuti", "negli ultimi 45 secondi".
std::string WindowText(double seconds)
{
    const auto whole = static_cast<std::uint64_t>(std::llround(std::max(seconds, 1.0)));
    if (whole >= 60) {
        const std::uint64_t minutes = whole / 60;
        return minutes == 1 ? "nell'ultimo minuto" : "negli ultimi " + std::to_string(minutes) + " minuti";
    }
    return whole == 1 ? "nell'ultimo secondo" : "negli ultimi " + std::to_string(whole) + " secondi";
}

std::string Decimal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string result = text;
    std::replace(result.begin(), result.end(), '.', ',');
    return result;
}

std::string Intervals(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " intervallo" : " intervalli");
}

// The list files written within the window, over the window; or over the
// time since the folder's first file, where all were written within it: a
// folder started a minute ago is measured over that minute. A batch that
// stopped counts the minutes since as minutes without files.
struct Ritmo {
    std::uint64_t Written = 0;
    double Seconds = 0;

    double PerMinute() const { return Written == 0 ? 0 : Written * 60.0 / Seconds; }
};

Ritmo Rate(const QuadroCartella& status)
{
    const std::vector<FileLista>& files = status.State.ListFiles;
    const Clock::time_point from = status.Now - RateWindow;
    Ritmo rate;
    rate.Written = std::count_if(files.begin(), files.end(), [&](const FileLista& file) { return file.Written > from; });
    Clock::time_point start = from;
    if (!files.empty() && rate.Written == files.size())
        start = std::min_element(files.begin(), files.end(), [](const FileLista& a, const FileLista& b) {
                    return a.Written < b.Written;
                })->Written;
    rate.Seconds = std::max(1.0, std::chrono::duration<double>(status.Now - start).count());
    return rate;
}

std::string Who(const IntervalloRegistrato& record)
{
    if (record.Owner.Host.empty())
        return "macchina sconosciuta";
    return "macchina " + record.Owner.Host + ", processo " + std::to_string(record.Owner.Pid);
}

std::string MarkerLine(const StatoCartella& state)
{
    if (!state.MarkerFault.empty())
        return state.MarkerFault + ".\n";
    if (state.MarkerMissing)
        return MarkerFileName() + ": manca, nessun intervallo richiesto.\n";
    return MarkerFileName() + ": intervalli richiesti fino a " + std::to_string(state.Marker) + ".\n";
}

std::string WrittenLines(const StatoCartella& state)
{
    std::string text;
    if (!state.ListFiles.empty()) {
        const FileLista& last = state.ListFiles.back();
        text += "Ultimo intervallo scritto: " + last.Interval.label() + ", il " + TimeText(last.Written) + ".\n";
    } else if (state.NonPrimeFile) {
        text += "Ultimo intervallo scritto: " + Intervallo().label() + ".\n";
    } else {
        text += "Nessun intervallo scritto.\n";
    }
    return text + "File di lista: " + std::to_string(state.ListFileCount) + ", " + ByteText(state.ListBytes) +
           " in tutto.\n";
}

std::string RecordLines(const StatoCartella& state)
{
    std::string text;
    if (state.InFlight.empty())
        text += "In corso: nessun intervallo.\n";
    else
        text += "In corso: " + Intervals(state.InFlight.size()) + ".\n";
    for (std::size_t i = 0; i < std::min(state.InFlight.size(), NamedIntervals); ++i) {
        const IntervalloRegistrato& in = state.InFlight[i];
        text += "  " + in.Interval.label() + ": " + Who(in) + ", richiesta aggiornata il " + TimeText(in.Stamped) +
                ".\n";
    }
    if (state.InFlight.size() > NamedIntervals)
        text += "  e altri " + std::to_string(state.InFlight.size() - NamedIntervals) + ".\n";
    if (!state.ToRedo.empty()) {
        text += "Da rifare: " + Intervals(state.ToRedo.size()) + ":";
        for (std::size_t i = 0; i < std::min(state.ToRedo.size(), NamedIntervals); ++i)
            text += (i == 0 ? " " : ", ") + state.ToRedo[i].Interval.label();
        if (state.ToRedo.size() > NamedIntervals)
            text += " e altri " + std::to_string(state.ToRedo.size() - NamedIntervals);
        text += ".\n";
    }
    std::vector<std::string> others;
    if (!state.Gaps.empty())
        others.push_back(std::to_string(state.Gaps.size()) + (state.Gaps.size() == 1 ? " buco" : " buchi"));
    if (state.MarkerWanted > 0)
        others.push_back(MarkerFileName() + " rimasto indietro");
    if (!state.DeadTemporaries.empty())
        others.push_back(std::to_string(state.DeadTemporaries.size()) +
                         (state.DeadTemporaries.size() == 1 ? " file lasciato a metà" : " file lasciati a metà"));
    if (!state.Strays.empty())
        others.push_back(std::to_string(state.Strays.size()) +
                         (state.Strays.size() == 1 ? " voce da togliere a mano" : " voci da togliere a mano"));
    if (!others.empty()) {
        text += "Da vedere con --verifica:";
        for (std::size_t i = 0; i < others.size(); ++i)
            text += (i == 0 ? " " : ", ") + others[i];
        text += ".\n";
    }
    return text;
}

// The time by the clock that stamps the folder's files, which the list
// files' times are measured against, whatever this machine's clock says:
// the marker's lock is stamped now and its stamp read. Where it cannot be,
// this machine's clock is all there is.
std::chrono::system_clock::time_point FolderNow(SistemaFile& files)
{
    std::unique_ptr<FileAperto> lock;
    std::chrono::system_clock::time_point now;
    if (files.OpenForUpdate(MarkerLockFileName(), true, lock).ok() && lock->Touch().ok() && lock->Modified(now).ok())
        return now;
    return files.Now();
}

}  // namespace

Esito TakeStatus(SistemaFile& files, QuadroCartella& status)
{
    status = QuadroCartella();
    // A folder removed meanwhile lists as empty.
    if (Montaggio mount; files.FolderMount(mount).code() == Esito::Codice::NotFound)
        return Esito::failure("la cartella di lavoro non esiste più");
    if (const Esito judged = JudgeFolder(files, status.State); !judged.ok())
        return judged;
    if (const Esito asked = files.FreeSpace(status.Free); !asked.ok())
        return Esito::failure("impossibile sapere lo spazio libero nella cartella di lavoro", asked);
    status.Now = FolderNow(files);
    return Esito();
}

std::string StatusText(const QuadroCartella& status, std::uint64_t goal)
{
    const StatoCartella& state = status.State;
    std::string text = MarkerLine(state) + WrittenLines(state) + RecordLines(state);

    const Ritmo rate = Rate(status);
    const std::string window = WindowText(rate.Seconds);
    if (rate.Written == 0)
        text += "Ritmo: nessun intervallo scritto " + window + ".\n";
    else
        text += "Ritmo: " + Decimal(rate.PerMinute()) + " intervalli al minuto " + window + ".\n";

    // Where the marker lags, the runs go on from where the records end.
    const std::uint64_t marker = std::max(state.Marker, state.MarkerWanted);
    const std::uint64_t room = status.Free > RoomMargin ? status.Free - RoomMargin : 0;
    const std::uint64_t fitting = IntervalsFitting(marker, room);
    text += "Spazio libero: " + ByteText(status.Free) + ", abbastanza per altri " + Intervals(fitting) + ".\n";

    if (goal == 0)
        return text;
    std::vector<Intervallo> toRedo;
    for (const IntervalloRegistrato& left : state.ToRedo)
        toRedo.push_back(left.Interval);
    const PianoLotto plan = PlanFrom(marker, toRedo, RichiestaLotto{0, 0, Compito::Runs, goal});
    text += "Fino a " + std::to_string(goal) + ": ";
    if (plan.Intervals == 0)
        return text + "obiettivo raggiunto.\n";
    text += "mancano " + Intervals(plan.Intervals) + ", al più " + ByteText(plan.Bytes);
    if (plan.Bytes > room)
        text += ", più dello spazio libero";
    if (rate.Written == 0)
        return text + "; senza un ritmo non si può stimare il tempo.\n";
    return text + "; a questo ritmo circa " + DurationText(plan.Intervals * 60.0 / rate.PerMinute()) + ".\n";
}
