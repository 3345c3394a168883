#include "survey/ricognizione.h"

#include "folder/file_names.h"

#include <memory>

namespace {

const std::string NotRegular = "non è un file regolare";

class Lettore {
public:
    explicit Lettore(SistemaFile& files, Ricognizione& survey) : Files(files), Survey(survey) {}

    void Take(const VoceCartella& entry)
    {
        const bool regular = entry.Kind == VoceCartella::Tipo::Regular;
        const bool folder = entry.Kind == VoceCartella::Tipo::Folder;
        const NomeVoce name = ParseEntryName(entry.Name);
        switch (name.Kind) {
        case NomeVoce::Tipo::Marker:
            Survey.MarkerPresent = true;
            break;
        case NomeVoce::Tipo::MarkerLock:
            if (!regular)
                Survey.Strays.push_back({entry.Name, NotRegular});
            else
                Survey.MarkerMoving = LockedElsewhere(entry.Name);
            break;
        case NomeVoce::Tipo::RecordsFolder:
            if (!folder)
                Survey.Strays.push_back({entry.Name, "non è una cartella"});
            break;
        case NomeVoce::Tipo::PrimeList:
            if (folder)
                Block(Intervallo(), {entry.Name, NotRegular});
            else if (Survey.PrimeFile.empty() || entry.Name == ListFileName(numero(0), true)) {
                Survey.PrimeFile = entry.Name;
                Survey.PrimeFileBytes = entry.Size;
            }
            break;
        case NomeVoce::Tipo::NonPrimeList:
            if (folder) {
                Block(name.Interval, {entry.Name, NotRegular});
            } else {
                IntervalloCartella& interval = Survey.Intervals[name.Interval];
                interval.Listed = true;
                interval.ListBytes = entry.Size;
                interval.ListWritten = entry.Modified;
            }
            break;
        case NomeVoce::Tipo::Record:
            Survey.Strays.push_back({entry.Name, "è una richiesta fuori da " + RecordsFolderName() +
                                                     ", che nessuna esecuzione legge"});
            break;
        case NomeVoce::Tipo::Temporary:
            // Left by a writer of an earlier version, which wrote them here:
            // gone once nobody holds its lock.
            if (!regular)
                Survey.Strays.push_back({entry.Name, NotRegular});
            else if (name.Writer.empty())
                Survey.Strays.push_back({entry.Name, std::string(UnmarkedTemporary)});
            else if (!LockedElsewhere(entry.Name))
                Survey.DeadTemporaries.push_back(entry.Name);
            break;
        case NomeVoce::Tipo::Stray:
            Survey.Strays.push_back({entry.Name, name.Why});
            break;
        case NomeVoce::Tipo::Other:
            break;
        }
    }

    void Block(const Intervallo& interval, const VoceEstranea& why)
    {
        VoceEstranea& stray = Survey.Intervals[interval].Stray;
        if (stray.Name.empty())
            stray = why;
    }

private:
    bool LockedElsewhere(const std::string& name)
    {
        std::unique_ptr<FileAperto> file;
        bool locked = false;
        return Files.OpenForReading(name, false, file).ok() && file->LockedElsewhere(locked).ok() && locked;
    }

    SistemaFile& Files;
    Ricognizione& Survey;
};

}  // namespace

std::vector<VoceEstranea> Ricognizione::AllStrays() const
{
    std::vector<VoceEstranea> all;
    for (const auto& [interval, entries] : Intervals)
        if (entries.Blocked())
            all.push_back(entries.Stray);
    all.insert(all.end(), Strays.begin(), Strays.end());
    return all;
}

Esito Survey(SistemaFile& files, const IdProcesso& me, Ricognizione& survey)
{
    survey = Ricognizione();
    // The records before the folder: a run puts its file in place before
    // its record goes, so an interval whose record went after this look has
    // its file in the listing that follows. One look, with nothing seen
    // before it.
    Osservatore watch;
    RichiesteInCorso records;
    const Esito read = ReadRecords(files, me, watch, records);
    if (!read.ok() && read.code() != Esito::Codice::NotRegular)
        return read;
    std::vector<VoceCartella> entries;
    if (const Esito listed = files.ListWithSizes("", entries); !listed.ok())
        return listed;
    Lettore reader(files, survey);
    for (const VoceCartella& entry : entries)
        reader.Take(entry);
    if (!read.ok())
        return Esito();
    for (const auto& [interval, claimed] : records.Intervals) {
        IntervalloCartella& entry = survey.Intervals[interval];
        entry.Claim = claimed;
        if (claimed.Blocked())
            reader.Block(interval, claimed.Stray);
    }
    survey.Strays.insert(survey.Strays.end(), records.Strays.begin(), records.Strays.end());
    survey.DeadTemporaries.insert(survey.DeadTemporaries.end(), records.DeadTemporaries.begin(),
                                  records.DeadTemporaries.end());
    return Esito();
}
