#include "piano_lotto.h"

#include "folder/cartella.h"
#include "folder/disk_room.h"
#include "folder/file_formats.h"
#include "folder/ricognizione.h"
#include "sizes/sizes.h"

#include <algorithm>
#include <limits>

Esito PlanBatch(SistemaFile& files, const RichiestaLotto& request, PianoLotto& plan)
{
    numero marker;
    if (const Esito read = Cartella(files).ReadMarker(marker); !read.ok())
        return read;
    // Without it, no process of this machine is known: the lease judges all.
    IdProcesso me;
    files.ThisProcess(me);
    Ricognizione found;
    if (const Esito read = Survey(files, me, files.Now(), false, found); !read.ok())
        return Esito::failure("impossibile leggere la cartella", read);
    std::vector<std::uint64_t> toRedo;
    for (const auto& [m, interval] : found.Intervals)
        if (interval.ToRedo())
            toRedo.push_back(m);
    plan = PlanFrom(marker.toUnsigned(), toRedo, request);
    return Esito();
}

PianoLotto PlanFrom(std::uint64_t marker, const std::vector<std::uint64_t>& toRedo, const RichiestaLotto& request)
{
    PianoLotto plan;
    plan.Marker = marker;
    const std::uint64_t highest = request.Goal > 0 ? request.Goal - 1 : LastSievableMarker().toUnsigned();
    std::uint64_t left = request.Intervals > 0 ? request.Intervals : std::numeric_limits<std::uint64_t>::max();
    for (const std::uint64_t m : toRedo) {
        if (left == 0 || m > highest)
            break;
        ++plan.Intervals;
        plan.Bytes += ListFileBound(m);
        --left;
    }
    if (marker <= highest) {
        const std::uint64_t after = std::min(left, (highest - marker) / IntervalSize + 1);
        plan.Intervals += after;
        plan.Bytes += ListFilesBound(marker, after);
    }
    return plan;
}
