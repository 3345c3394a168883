#include "piano_lotto.h"

#include "claims/richieste_in_corso.h"
#include "folder/cartella.h"
#include "folder/disk_room.h"
#include "folder/file_formats.h"
#include "folder/file_names.h"
#include "sizes/sizes.h"

#include <algorithm>
#include <limits>

Esito PlanBatch(SistemaFile& files, const RichiestaLotto& request, PianoLotto& plan)
{
    numero marker;
    if (const Esito read = Cartella(files, {}).ReadMarker(marker); !read.ok())
        return read;
    // Without it, no process of this machine is known: the watch judges all.
    IdProcesso me;
    files.ThisProcess(me);
    Osservatore watch;
    RichiesteInCorso records;
    if (const Esito read = ReadRecords(files, me, watch, records); !read.ok())
        return Esito::failure("impossibile leggere " + RecordsFolderName(), read);
    std::vector<Intervallo> toRedo;
    for (const auto& [interval, claimed] : records.Intervals)
        if (claimed.ToRedo())
            toRedo.push_back(interval);
    plan = PlanFrom(marker.toUnsigned(), toRedo, request);
    return Esito();
}

PianoLotto PlanFrom(std::uint64_t marker, const std::vector<Intervallo>& toRedo, const RichiestaLotto& request)
{
    PianoLotto plan;
    plan.Marker = marker;
    const std::uint64_t highest = request.Goal > 0 ? request.Goal - 1 : LastSievableMarker().toUnsigned();
    std::uint64_t left = request.Intervals > 0 ? request.Intervals : std::numeric_limits<std::uint64_t>::max();
    for (const Intervallo& interval : toRedo) {
        const std::uint64_t m = interval.marker().toUnsigned();
        if (left == 0 || m > highest)
            break;
        ++plan.Intervals;
        plan.Bytes += ListFileBound(m);
        --left;
    }
    if (marker <= highest && !request.RedoOnly) {
        const std::uint64_t after = std::min(left, (highest - marker) / IntervalSize + 1);
        plan.Intervals += after;
        plan.Bytes += ListFilesBound(marker, after);
    }
    return plan;
}
