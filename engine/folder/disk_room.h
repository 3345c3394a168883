#pragma once

#include "folder/esito.h"
#include "folder/sistema_file.h"

#include <cstdint>
#include <string>

// Room on the disk that holds the working folder.

// Kept free beyond the files that a claim or a batch is about to write: room
// for the files of the other runs that write meanwhile, here and on other
// machines, and for the records, the marker and the file system's own
// bookkeeping.
constexpr std::uint64_t RoomMargin = 100'000'000;

// The bound of the list files of `count` intervals one after another from
// the one after `marker`, as ListFileBound gives each; intervals past the
// sieve's reach count for nothing.
std::uint64_t ListFilesBound(std::uint64_t marker, std::uint64_t count);
// How many intervals one after another from the one after `marker` fit in
// `bytes` by that bound, up to the sieve's reach.
std::uint64_t IntervalsFitting(std::uint64_t marker, std::uint64_t bytes);

// A number of bytes in decimal units with a decimal comma: "9,7 MB".
std::string ByteText(std::uint64_t bytes);

// Whether the folder's file system has room for `bytes` and the margin. A
// failure of kind NoSpace names `what` wants them and how much is free.
Esito CheckRoom(SistemaFile& files, std::uint64_t bytes, const std::string& what);
