#pragma once

#include "folder/sistema_file.h"
#include "setaccio.h"

#include <functional>
#include <string>
#include <string_view>

// Compares a list file with the bytes that `expected`, started on the file,
// gives for it, block by block as it reads, so that memory stays bounded
// whatever the file holds. Gives nothing when the file holds exactly those
// bytes, or else what is wrong with it, in Italian, in one line. `compared`
// follows the share of the file read so far, from 0 to 1; `seen`, where
// given, is shown each block of the file that the comparison reaches, so that
// a file found whole need not be read again.
std::string ListFileFault(SistemaFile& files, const std::string& name, Setaccio& expected,
                          const std::function<void(double)>& compared,
                          const std::function<void(std::string_view)>& seen = {});
