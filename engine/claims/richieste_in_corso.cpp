#include "claims/richieste_in_corso.h"

#include "folder/file_names.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {

// A run's record holds about 170 bytes.
constexpr std::size_t RecordBound = 1024;

const std::string NotRegular = "non è un file regolare";

std::string InRecordsFolder(const std::string& leaf)
{
    return RecordsFolderName() + "/" + leaf;
}

}  // namespace

Esito ReadRecord(SistemaFile& files, const std::string& name, std::unique_ptr<FileAperto>& file,
                 Osservatore::Vista& seen, SchedaPrenotazione& record)
{
    if (const Esito opened = files.OpenForReading(name, false, file); !opened.ok())
        return opened;
    char text[RecordBound + 1];
    std::size_t size = 0;
    if (const Esito read = file->Read(text, sizeof text, size); !read.ok())
        return read;
    if (const Esito stamped = file->Stamp(seen.Stamp); !stamped.ok())
        return stamped;
    seen.Text.assign(text, size);
    record = size > RecordBound ? SchedaPrenotazione() : ParseRecord(seen.Text);
    return Esito();
}

namespace {

class Lettore {
public:
    Lettore(SistemaFile& files, const IdProcesso& me, Osservatore& watch, RichiesteInCorso& records)
        : Files(files), Me(me), MyMark(WriterMark(me)), Watch(watch), Records(records)
    {
    }

    Esito Read()
    {
        std::vector<VoceCartella> entries;
        const auto began = Files.Monotonic();
        const Esito listed = Files.List(RecordsFolderName(), entries);
        if (listed.code() == Esito::Codice::NotFound)
            return Esito();
        if (!listed.ok())
            return listed;
        Records.FolderPresent = true;
        std::vector<std::string> names;
        for (const VoceCartella& entry : entries)
            names.push_back(InRecordsFolder(entry.Name));
        Watch.Listed(names, began);
        for (const VoceCartella& entry : entries)
            Take(entry);
        for (auto& [interval, claimed] : Records.Intervals)
            Judge(interval, claimed);
        // Intervals whose every record went while they were read: finished.
        std::erase_if(Records.Intervals, [](const auto& claimed) {
            return claimed.second.Generations.empty() && !claimed.second.Blocked();
        });
        for (const auto& [interval, claimed] : Records.Intervals)
            if (!claimed.Blocked() && claimed.Holder != Titolare::Gone && !claimed.Owner.Host.empty())
                LiveWriters.insert(WriterMark(claimed.Owner));
        std::vector<SenzaScrittore> unknown;
        for (const auto& [name, entry] : Temporaries)
            JudgeTemporary(name, entry, unknown);
        if (!unknown.empty())
            if (const Esito settled = SettleUnknownWriters(unknown); !settled.ok())
                return settled;
        Watch.KeepOnly(Seen);
        return Esito();
    }

private:
    void Take(const VoceCartella& entry)
    {
        const bool regular = entry.Kind == VoceCartella::Tipo::Regular;
        const NomeVoce name = ParseEntryName(entry.Name);
        const std::string path = InRecordsFolder(entry.Name);
        switch (name.Kind) {
        case NomeVoce::Tipo::Record:
            Seen.push_back(path);
            if (regular)
                Records.Intervals[name.Interval].Generations.push_back(name.Generation);
            else
                Block(name.Interval, path, NotRegular);
            break;
        case NomeVoce::Tipo::Temporary:
            if (!regular)
                Records.Strays.push_back({path, NotRegular});
            else if (name.Writer.empty())
                Records.Strays.push_back({path, std::string(UnmarkedTemporary)});
            else
                Temporaries.emplace_back(path, name);
            break;
        case NomeVoce::Tipo::Stray:
            Records.Strays.push_back({path, name.Why});
            break;
        default:
            break;
        }
    }

    void Block(const Intervallo& interval, const std::string& name, const std::string& why)
    {
        VoceEstranea& stray = Records.Intervals[interval].Stray;
        if (stray.Name.empty())
            stray = {name, why};
    }

    // The interval's highest record, by the holder rule. A record that goes
    // while it is read was finished, or replaced, since the listing: its
    // name, read again, holds what replaced it, and where nothing does, the
    // one below it stands for the interval as listed.
    void Judge(const Intervallo& interval, IntervalloRichiesto& claimed)
    {
        std::vector<std::uint64_t>& generations = claimed.Generations;
        std::sort(generations.begin(), generations.end());
        for (bool again = false; !claimed.Blocked() && !generations.empty();) {
            const std::string name = interval.record(generations.back());
            const auto now = Files.Monotonic();
            if (Watch.Young(name, now) || Watch.RecentlyAlive(name, now, claimed.Owner)) {
                claimed.Holder = Titolare::Alive;
                if (claimed.Owner.Host.empty())
                    Unread.push_back(name);
                return;
            }
            std::unique_ptr<FileAperto> file;
            Osservatore::Vista seen;
            SchedaPrenotazione record;
            Esito judged = ReadRecord(Files, name, file, seen, record);
            if (judged.ok() && record.Garbled()) {
                claimed.Stray = {name, "non è una richiesta scritta da un'esecuzione"};
                return;
            }
            if (judged.ok())
                judged = JudgeHolder(Files, *file, record, Me, Watch, name, seen, claimed.Holder);
            if (Went(judged)) {
                if (again || judged.code() == Esito::Codice::NotFound)
                    generations.pop_back();
                again = !again && judged.code() != Esito::Codice::NotFound;
                continue;
            }
            if (!judged.ok()) {
                claimed.Stray = {name, Esito::failure("non si legge", judged).text()};
                return;
            }
            if (record.Named)
                claimed.Owner = record.Owner;
            if (claimed.Holder == Titolare::Alive)
                Watch.SawAlive(name, claimed.Owner, now);
            claimed.Stamped = seen.Stamp.Modified;
            if (claimed.Holder == Titolare::Gone && generations.back() == HighestGeneration)
                claimed.Stray = {name, "generazione oltre ogni richiesta possibile"};
            return;
        }
    }

    // A file on its way to a record names its writer in its text, once it
    // has its text; any other, and one still empty, in its name, and its
    // writer holds a record while it writes it, or the file's lock.
    // A file whose lock was free when it was read, and whose writer held no
    // record then.
    struct SenzaScrittore {
        std::string Name;
        std::unique_ptr<FileAperto> File;
    };

    void JudgeTemporary(const std::string& name, const NomeVoce& entry, std::vector<SenzaScrittore>& unknown)
    {
        if (entry.Writer == MyMark || LiveWriters.contains(entry.Writer) || Watch.Young(name, Files.Monotonic()))
            return;
        std::unique_ptr<FileAperto> file;
        Osservatore::Vista seen;
        SchedaPrenotazione record;
        if (!ReadRecord(Files, name, file, seen, record).ok())
            return;
        if (entry.Final != NomeVoce::Tipo::Record || !record.Named) {
            bool locked = false;
            if (file->LockedElsewhere(locked).ok() && !locked)
                unknown.push_back({name, std::move(file)});
            return;
        }
        record.Left = false;
        Titolare writer = Titolare::Unknown;
        if (JudgeHolder(Files, *file, record, Me, Watch, name, seen, writer).ok() && writer == Titolare::Gone)
            Records.DeadTemporaries.push_back(name);
        Seen.push_back(name);
    }

    // Files whose writer holds no live record as listed, nor their lock. The
    // writer made its record before its file and keeps it until the file
    // has its name, so a record listed again now, after the file was seen,
    // would show; and it locks the file as soon as it has made it, so a
    // lock still free now shows it was not just making it: a writer with
    // neither is gone. The records whose writers are not known are read:
    // those made since the listing, and those taken for alive unread. A record
    // made since the listing that reads empty, as a mount's caches may show
    // one just renamed into place, may be any writer's: then none is told
    // gone this time.
    Esito SettleUnknownWriters(const std::vector<SenzaScrittore>& unknown)
    {
        std::vector<VoceCartella> entries;
        if (const Esito listed = Files.List(RecordsFolderName(), entries); !listed.ok())
            return listed;
        for (const VoceCartella& entry : entries) {
            const std::string name = InRecordsFolder(entry.Name);
            const bool before = std::find(Seen.begin(), Seen.end(), name) != Seen.end();
            if (entry.Kind != VoceCartella::Tipo::Regular ||
                ParseEntryName(entry.Name).Kind != NomeVoce::Tipo::Record ||
                (before && std::find(Unread.begin(), Unread.end(), name) == Unread.end()))
                continue;
            std::unique_ptr<FileAperto> file;
            Osservatore::Vista seen;
            SchedaPrenotazione record;
            if (!ReadRecord(Files, name, file, seen, record).ok())
                continue;
            if (record.Named)
                LiveWriters.insert(WriterMark(record.Owner));
            else if (record.Blank && !before)
                return Esito();
        }
        for (const auto& [name, file] : unknown) {
            bool locked = false;
            if (!LiveWriters.contains(ParseEntryName(name.substr(name.find('/') + 1)).Writer) &&
                file->LockedElsewhere(locked).ok() && !locked)
                Records.DeadTemporaries.push_back(name);
        }
        return Esito();
    }

    SistemaFile& Files;
    const IdProcesso& Me;
    const std::string MyMark;
    Osservatore& Watch;
    RichiesteInCorso& Records;
    std::vector<std::pair<std::string, NomeVoce>> Temporaries;
    // The records and files watched, and the marks of the writers that hold
    // live records.
    std::vector<std::string> Seen;
    std::set<std::string> LiveWriters;
    // The records taken for alive without being read.
    std::vector<std::string> Unread;
};

}  // namespace

bool RichiesteInCorso::UndecidedUpTo(const Intervallo& highest) const
{
    return std::any_of(Intervals.begin(), Intervals.end(), [&](const auto& claimed) {
        return !(highest < claimed.first) && !claimed.second.Blocked() &&
               claimed.second.Holder == Titolare::Unknown;
    });
}

std::vector<RigaEstranee> StrayLines(const std::vector<VoceEstranea>& strays)
{
    // More than these of one kind share a line.
    constexpr std::size_t named = 3;
    std::map<std::string, std::vector<std::string>> byKind;
    std::vector<std::string> kinds;
    for (const VoceEstranea& stray : strays) {
        std::vector<std::string>& names = byKind[stray.Why];
        if (names.empty())
            kinds.push_back(stray.Why);
        names.push_back(stray.Name);
    }
    std::vector<RigaEstranee> lines;
    for (const std::string& why : kinds) {
        const std::vector<std::string>& names = byKind[why];
        if (names.size() <= named) {
            for (const std::string& name : names)
                lines.push_back({name + ": " + why});
            continue;
        }
        std::string first;
        for (std::size_t i = 0; i < named; ++i)
            first += (i == 0 ? "" : ", ") + names[i];
        lines.push_back({std::to_string(names.size()) + " voci, fra cui " + first + ": " + why, names.size()});
    }
    return lines;
}

Esito ReadRecords(SistemaFile& files, const IdProcesso& me, Osservatore& watch, RichiesteInCorso& records)
{
    records = RichiesteInCorso();
    return Lettore(files, me, watch, records).Read();
}
