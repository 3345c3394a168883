/*
 * Checks a finished log for the syncs that must stand between a file's last write, the call that
 * names it and the later calls that rely on the name. Check walks the successful renames and
 * links, sorts them by the entry they name and hands each to the rules for its kind. The rules
 * search the whole log again through FirstAfter, Between, LastWrite and WrittenTo, comparing start
 * and end counts rather than positions. Counts and broken orderings gather in Checked, which Check
 * returns.
 */
#include "durable_names.h"

#include "claims/scheda_prenotazione.h"
#include "folder/file_names.h"

#include <algorithm>
#include <optional>

namespace {

bool Synced(const RecordedCall& call)
{
    // A failed sync proves nothing durable, so it counts as none.
    return (call.Name == "fsync" || call.Name == "fdatasync") && call.Result == 0;
}

bool Written(const RecordedCall& call)
{
    return (call.Name == "write" || call.Name == "pwrite") && call.Result > 0;
}

// An entry of the working folder or of its records' folder, as the program
// reads its name.
struct Voce {
    bool InRecords = false;
    NomeVoce Entry;
};

// Keeps a reference to the calls, which must outlive it. Checked is never reset, so a second Check
// on the same object would count everything twice.
class Registro {
public:
    Registro(const std::vector<RecordedCall>& calls, const std::string& folder)
        : Calls(calls), Folder(folder), Records(folder + "/" + RecordsFolderName())
    {
    }

    NamesChecked Check()
    {
        for (const RecordedCall& call : Calls) {
            if ((call.Name != "rename" && call.Name != "link") || !call.Succeeded())
                continue;
            // Records stand in the records' folder, the other files in the
            // working folder.
            const std::optional<Voce> named = EntryAt(call.Other);
            if (!named || named->InRecords != (named->Entry.Kind == NomeVoce::Tipo::Record))
                continue;
            switch (named->Entry.Kind) {
            case NomeVoce::Tipo::NonPrimeList:
            case NomeVoce::Tipo::PrimeList:
                ++Checked.ListFiles;
                DataBeforeName(call);
                // The prime list file is held to the claim of a default-built Intervallo, a list
                // file to that of the interval in its own name.
                FolderBeforeClaimGoes(call, named->Entry.Kind == NomeVoce::Tipo::PrimeList ? Intervallo()
                                                                                          : named->Entry.Interval);
                break;
            case NomeVoce::Tipo::Marker:
                ++Checked.Markers;
                DataBeforeName(call);
                break;
            case NomeVoce::Tipo::Record:
                // The text tells a repair's record from a claim's, so it is looked at before the
                // generation. A record of a later generation with other text is a takeover's: it
                // is neither counted nor checked.
                if (WrittenTo(call.File).starts_with(LeftRecordText())) {
                    ++Checked.RedoRecords;
                    RedoRecordBeforeTakeover(call, named->Entry.Interval);
                } else if (named->Entry.Generation == 0) {
                    ++Checked.ClaimRecords;
                    ClaimRecordBeforeMarkerPasses(call, named->Entry.Interval);
                }
                break;
            default:
                break;
            }
        }
        return Checked;
    }

private:
    std::optional<Voce> EntryAt(const std::string& path) const
    {
        Voce entry;
        std::string leaf;
        // Tested first because a path in the records' folder also begins with the working folder;
        // there its leaf would hold a slash and be turned away. The added slash keeps /w2/a from
        // passing for an entry of /w.
        if (path.starts_with(Records + "/")) {
            entry.InRecords = true;
            leaf = path.substr(Records.size() + 1);
        } else if (path.starts_with(Folder + "/")) {
            leaf = path.substr(Folder.size() + 1);
        } else {
            return std::nullopt;
        }
        if (leaf.find('/') != std::string::npos)
            return std::nullopt;
        entry.Entry = ParseEntryName(leaf);
        return entry;
    }

    // The first call, started after `from` ended, that `matches`.
    template <class Matches>
    const RecordedCall* FirstAfter(const RecordedCall& from, Matches matches) const
    {
        const RecordedCall* first = nullptr;
        // The log is ordered by when calls ended, so the first match in it need not be the first
        // to start: a call over 5 to 9 is listed before one over 3 to 10.
        for (const RecordedCall& call : Calls)
            if (from.Before(call) && matches(call) && (first == nullptr || call.Begin < first->Begin))
                first = &call;
        return first;
    }

    // Whether a call that `matches` started after `after` and ended before
    // `before` started; without `before`, any time after.
    template <class Matches>
    bool Between(std::uint64_t after, const RecordedCall* before, Matches matches) const
    {
        for (const RecordedCall& call : Calls)
            if (call.Begin > after && (before == nullptr || call.Before(*before)) && matches(call))
                return true;
        return false;
    }

    // The end of the last write to the file before `named` started, 0 where
    // none.
    std::uint64_t LastWrite(const RecordedCall& named) const
    {
        std::uint64_t last = 0;
        for (const RecordedCall& call : Calls)
            if (Written(call) && call.File == named.File && call.Before(named))
                last = std::max(last, call.End);
        return last;
    }

    // The first bytes of each write to the file, in order.
    std::string WrittenTo(const std::string& file) const
    {
        // Found by File and not by path, so bytes written under a temporary name still belong to
        // the file after its rename.
        std::string bytes;
        for (const RecordedCall& call : Calls)
            if (Written(call) && call.File == file)
                bytes += call.Other;
        return bytes;
    }

    void Broken(const RecordedCall& call, const std::string& what)
    {
        const std::string when = " (" + call.Name + " at " + std::to_string(call.Begin) + "): ";
        Checked.Broken.push_back(Shown(call.Other) + when + what);
    }

    // A path in the folder, from the folder.
    std::string Shown(const std::string& path) const
    {
        return path.starts_with(Folder + "/") ? path.substr(Folder.size() + 1) : path;
    }

    // A sync of the file, or of the folder at the path.
    static auto SyncOf(const std::string& file)
    {
        // The lambda keeps a reference to the string, so callers pass one that lives through the
        // search: a member or a field of a logged call. The same holds for SyncAt.
        return [&file](const RecordedCall& call) { return Synced(call) && call.File == file; };
    }
    static auto SyncAt(const std::string& path)
    {
        return [&path](const RecordedCall& call) { return Synced(call) && call.Path == path; };
    }

    void DataBeforeName(const RecordedCall& named)
    {
        const std::uint64_t last = LastWrite(named);
        // Returns here so that an unwritten file gives one broken line, not a second one about its
        // sync.
        if (last == 0)
            return Broken(named, "named with nothing written to it");
        if (!Between(last, &named, SyncOf(named.File)))
            Broken(named, "named without its data synced after its last write");
    }

    void FolderBeforeClaimGoes(const RecordedCall& named, const Intervallo& interval)
    {
        if (!Between(named.End, nullptr, SyncAt(Folder)))
            return Broken(named, "its folder never synced after");
        // At least one record of the interval must go after the naming, and each that goes is
        // checked. With the rename ended at 40 and the folder synced over 45 to 50, a removal
        // started at 52 passes and one at 48 is broken.
        bool let = false;
        for (const RecordedCall& call : Calls) {
            if (call.Name != "unlink" || !call.Succeeded() || !named.Before(call))
                continue;
            const std::optional<Voce> removed = EntryAt(call.Path);
            if (!removed || !removed->InRecords || removed->Entry.Kind != NomeVoce::Tipo::Record ||
                !(removed->Entry.Interval == interval))
                continue;
            let = true;
            if (!Between(named.End, &call, SyncAt(Folder)))
                Broken(named, "its claim let go, " + Shown(call.Path) + " removed at " + std::to_string(call.Begin) +
                                  ", before its folder was synced");
        }
        if (!let)
            Broken(named, "its claim never let go");
    }

    void ClaimRecordBeforeMarkerPasses(const RecordedCall& linked, const Intervallo& interval)
    {
        // Whichever thread or process writes it: the first marker past the
        // interval named after the link.
        const std::string past = std::to_string(interval.last().toUnsigned());
        const RecordedCall* passing = FirstAfter(linked, [&](const RecordedCall& call) {
            if (call.Name != "rename" || !call.Succeeded())
                return false;
            const std::optional<Voce> named = EntryAt(call.Other);
            if (!named || named->InRecords || named->Entry.Kind != NomeVoce::Tipo::Marker)
                return false;
            const std::string value = WrittenTo(call.File);
            // Compares decimal text as numbers, the longer being the greater. Against 4000000,
            // 900000 is shorter and not past, though it sorts later as text; 4000000 itself counts
            // as past.
            return value.size() > past.size() || (value.size() == past.size() && value >= past);
        });
        // Where no such marker was named, there is nothing the sync had to precede.
        if (passing != nullptr && !Between(linked.End, passing, SyncAt(Records)))
            Broken(linked, "the marker named past it at " + std::to_string(passing->Begin) +
                               " before the records' folder was synced after the link");
    }

    void RedoRecordBeforeTakeover(const RecordedCall& linked, const Intervallo& interval)
    {
        // The next link of a record for the same interval is the takeover; the record's own link
        // is left out, as it does not start after its own end.
        const RecordedCall* takeover = FirstAfter(linked, [&](const RecordedCall& call) {
            if (call.Name != "link" || !call.Succeeded())
                return false;
            const std::optional<Voce> named = EntryAt(call.Other);
            return named && named->Entry.Kind == NomeVoce::Tipo::Record && named->Entry.Interval == interval;
        });
        if (takeover == nullptr)
            return Broken(linked, "never taken over");
        // The window opens at the last write before the link, so the text may be synced before or
        // after the link. The folder's sync below must start after the link, since an earlier one
        // could not cover the new name.
        if (!Between(LastWrite(linked), takeover, SyncOf(linked.File)))
            Broken(linked, "taken over before its text was synced");
        if (!Between(linked.End, takeover, SyncAt(Records)))
            Broken(linked, "taken over before the records' folder was synced after the link");
    }

    const std::vector<RecordedCall>& Calls;
    const std::string Folder;
    const std::string Records;
    NamesChecked Checked;
};

}  // namespace

NamesChecked CheckNames(const std::vector<RecordedCall>& calls, const std::string& folder)
{
    // A new Registro for each log starts the counts from zero.
    return Registro(calls, folder).Check();
}
