#include "folder/ricognizione.h"

#include "folder/file_names.h"
#include "folder/regola_proprietario.h"
#include "folder/scheda_prenotazione.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {

// A run's record holds about 150 bytes.
constexpr std::size_t RecordBound = 1024;

const std::string NotRegular = "non è un file regolare";

// A record, or a file on its way to becoming one, as its text reads.
Esito ReadRecord(SistemaFile& files, const std::string& name, std::unique_ptr<FileAperto>& file,
                 SchedaPrenotazione& record)
{
    if (const Esito opened = files.OpenForReading(name, false, file); !opened.ok())
        return opened;
    char text[RecordBound + 1];
    std::size_t size = 0;
    if (const Esito read = file->Read(text, sizeof text, size); !read.ok())
        return read;
    record = size > RecordBound ? SchedaPrenotazione() : ParseRecord(std::string_view(text, size));
    return Esito();
}

// The owner rule for a file whose text names nobody: its lock and its
// stamp alone tell.
SchedaPrenotazione Unnamed()
{
    SchedaPrenotazione record;
    record.Blank = true;
    return record;
}

class Lettore {
public:
    Lettore(SistemaFile& files, const IdProcesso& me, std::chrono::system_clock::time_point now, bool listFiles,
            Ricognizione& survey)
        : Files(files), Me(me), MyMark(WriterMark(me)), Now(now), ListFiles(listFiles), Survey(survey)
    {
    }

    Esito Read()
    {
        std::vector<VoceCartella> entries;
        if (const Esito listed = ListFiles ? Files.ListWithSizes("", entries) : Files.List("", entries); !listed.ok())
            return listed;
        for (const VoceCartella& entry : entries)
            Take(entry);
        for (auto& [marker, interval] : Survey.Intervals)
            Judge(marker, interval);
        std::vector<std::string> unknown;
        for (const auto& [name, writer] : Temporaries)
            JudgeTemporary(name, writer, unknown);
        return unknown.empty() ? Esito() : SettleUnknownWriters(unknown);
    }

private:
    void Take(const VoceCartella& entry)
    {
        const bool regular = entry.Kind == VoceCartella::Tipo::Regular;
        // Most of a large folder, which the claims never read.
        if (!ListFiles && regular && IsRunListFileName(entry.Name))
            return;
        const NomeVoce name = ParseEntryName(entry.Name);
        const bool folder = entry.Kind == VoceCartella::Tipo::Folder;
        switch (name.Kind) {
        case NomeVoce::Tipo::Marker:
            Survey.MarkerPresent = true;
            break;
        case NomeVoce::Tipo::ClaimLock:
            // Passed by: the records alone keep claims apart.
            if (!regular)
                Survey.Foreign.push_back({entry.Name, NotRegular});
            break;
        case NomeVoce::Tipo::PrimeList:
            if (folder)
                Block(0, entry.Name + ": " + NotRegular);
            else if (Survey.PrimeFile.empty() || entry.Name == ListFileName(numero(0), true)) {
                Survey.PrimeFile = entry.Name;
                Survey.PrimeFileBytes = entry.Size;
            }
            break;
        case NomeVoce::Tipo::NonPrimeList:
            if (folder) {
                Block(name.Marker, entry.Name + ": " + NotRegular);
            } else {
                IntervalloCartella& interval = Survey.Intervals[name.Marker];
                interval.Listed = true;
                interval.ListBytes = entry.Size;
                interval.ListWritten = entry.Modified;
            }
            break;
        case NomeVoce::Tipo::Record:
            Seen.insert(entry.Name);
            if (regular)
                Survey.Intervals[name.Marker].Generations.push_back(name.Generation);
            else
                Block(name.Marker, entry.Name + ": " + NotRegular);
            break;
        case NomeVoce::Tipo::Temporary:
            Temporaries.emplace_back(entry.Name, name);
            break;
        case NomeVoce::Tipo::Stray:
            Survey.Foreign.push_back({entry.Name, name.Why});
            break;
        case NomeVoce::Tipo::Other:
            break;
        }
    }

    void Block(std::uint64_t marker, const std::string& why)
    {
        std::string& blocked = Survey.Intervals[marker].Blocked;
        if (blocked.empty())
            blocked = why;
    }

    // The interval's highest record, by the owner rule. A record that goes
    // while it is read was finished, or replaced, since the listing: its
    // name, read again, holds what replaced it, and where nothing does, the
    // one below it stands for the interval as listed.
    void Judge(std::uint64_t marker, IntervalloCartella& interval)
    {
        std::vector<std::uint64_t>& generations = interval.Generations;
        std::sort(generations.begin(), generations.end());
        for (bool again = false; interval.Blocked.empty() && !generations.empty();) {
            const std::string name = ClaimRecordName(numero::fromUnsigned(marker), generations.back());
            std::unique_ptr<FileAperto> file;
            SchedaPrenotazione record;
            Esito judged = ReadRecord(Files, name, file, record);
            if (judged.ok() && record.Garbled()) {
                interval.Blocked = name + ": non è una richiesta scritta da un'esecuzione";
                return;
            }
            bool gone = false;
            if (judged.ok())
                judged = WriterGone(*file, record, gone);
            if (Went(judged)) {
                if (again || judged.code() == Esito::Codice::NotFound)
                    generations.pop_back();
                again = !again && judged.code() != Esito::Codice::NotFound;
                continue;
            }
            if (!judged.ok()) {
                interval.Blocked = Esito::failure(name + ": non si legge", judged).text();
                return;
            }
            interval.OwnerGone = record.Left || gone;
            if (record.Named)
                interval.Owner = record.Owner;
            file->Modified(interval.Stamped);
            if (interval.OwnerGone && generations.back() == HighestGeneration)
                interval.Blocked = name + ": generazione oltre ogni richiesta possibile";
            return;
        }
    }

    // Whether the process that the text names is gone, left or not, and
    // with it any file it writes.
    Esito WriterGone(FileAperto& file, SchedaPrenotazione record, bool& gone)
    {
        record.Left = false;
        const Esito judged = OwnerGone(Files, file, record, Me, Now, gone);
        if (judged.ok() && record.Named && !gone)
            LiveWriters.insert(WriterMark(record.Owner));
        return judged;
    }

    // A file on its way to a record names its writer in its text; any
    // other, in its name, and its writer holds a record while it writes it.
    void JudgeTemporary(const std::string& name, const NomeVoce& entry, std::vector<std::string>& unknown)
    {
        if (entry.Writer == MyMark)
            return;
        std::unique_ptr<FileAperto> file;
        SchedaPrenotazione record = Unnamed();
        Esito judged;
        if (entry.Final == NomeVoce::Tipo::Record)
            judged = ReadRecord(Files, name, file, record);
        else if (entry.Writer.empty())
            judged = Files.OpenForReading(name, false, file);
        else if (LiveWriters.contains(entry.Writer))
            return;
        else {
            unknown.push_back(name);
            return;
        }
        if (judged.ok() && !record.Named)
            record = Unnamed();
        bool gone = false;
        if (judged.ok())
            judged = WriterGone(*file, record, gone);
        if (judged.ok() && gone)
            Survey.DeadTemporaries.push_back(name);
    }

    // Files whose writer holds no live record as listed. The writer made
    // its record before its file and keeps it until the file has its name,
    // so a record listed again now, after the file was seen, would show: a
    // writer without one is gone.
    Esito SettleUnknownWriters(const std::vector<std::string>& unknown)
    {
        std::vector<VoceCartella> entries;
        if (const Esito listed = Files.List("", entries); !listed.ok())
            return listed;
        for (const VoceCartella& entry : entries) {
            if (entry.Kind != VoceCartella::Tipo::Regular || Seen.contains(entry.Name))
                continue;
            if (ParseEntryName(entry.Name).Kind != NomeVoce::Tipo::Record)
                continue;
            std::unique_ptr<FileAperto> file;
            SchedaPrenotazione record;
            bool gone = false;
            if (ReadRecord(Files, entry.Name, file, record).ok() && record.Named)
                WriterGone(*file, record, gone);
        }
        for (const std::string& name : unknown)
            if (!LiveWriters.contains(ParseEntryName(name).Writer))
                Survey.DeadTemporaries.push_back(name);
        return Esito();
    }

    SistemaFile& Files;
    const IdProcesso& Me;
    const std::string MyMark;
    const std::chrono::system_clock::time_point Now;
    const bool ListFiles;
    Ricognizione& Survey;
    std::vector<std::pair<std::string, NomeVoce>> Temporaries;
    // The records listed, and the marks of the writers that hold live ones.
    std::set<std::string> Seen;
    std::set<std::string> LiveWriters;
};

}  // namespace

std::vector<std::string> Ricognizione::InTheWay() const
{
    std::vector<std::string> lines;
    for (const auto& [marker, interval] : Intervals)
        if (!interval.Blocked.empty())
            lines.push_back(interval.Blocked);
    for (const VoceEstranea& entry : Foreign)
        lines.push_back(entry.Name + ": " + entry.Why);
    return lines;
}

Esito Survey(SistemaFile& files, const IdProcesso& me, std::chrono::system_clock::time_point now, bool listFiles,
             Ricognizione& survey)
{
    survey = Ricognizione();
    return Lettore(files, me, now, listFiles, survey).Read();
}
