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

// A number of bytes in decimal units with a decimal comma: "9,7 MB".
std::string ByteText(std::uint64_t bytes);

// Whether the folder's file system has room for `bytes` and the margin. A
// failure of kind NoSpace names `what` wants them and how much is free.
Esito CheckRoom(SistemaFile& files, std::uint64_t bytes, const std::string& what);
