#pragma once

#include "folder/sistema_file.h"
#include "survey/stato_cartella.h"
#include "setaccio.h"

#include <cstdint>
#include <functional>
#include <string>

// What the list files say of single numbers: each number is read from the
// list file of its own interval alone, which the check's sieve confirms
// byte for byte first, so that a damaged file is said and never believed.

// The last number that a list file holds as its interval's own.
std::uint64_t LastListedNumber();

// The interval that holds n: the first million holds 0 to IntervalSize.
Intervallo HoldingInterval(std::uint64_t n);

// The first and last number of the interval, as its list file holds them
// for its own.
TrattoNumeri OwnNumbers(const Intervallo& interval);

// Why the folder has no list file to read for an interval: none, when the
// file is there and holds what a run wrote.
enum class Assenza { None, InFlight, ToRedo, NotYetWritten, NoFile };
Assenza Unlisted(const StatoCartella& state, const Intervallo& interval);

// What the intervals from `first` to `last` lack, in Italian: "l'intervallo
// 1000001  -  2000000 è in corso", "gli intervalli da 3000001 a 5000000 non
// sono ancora stati calcolati".
std::string UnlistedText(Assenza why, const Intervallo& first, const Intervallo& last);

// Counts the non-primes that the interval's list file lists from `range`'s
// First to its Last, both within the interval's own numbers, in `count`.
// Gives nothing when the file holds what a run writes, or else what is
// wrong with it, as the check says it. `read` follows the share of the
// file read, from 0 to 1.
std::string CountListed(SistemaFile& files, Setaccio& sieve, const Intervallo& interval, TrattoNumeri range,
                        std::uint64_t& count, const std::function<void(double)>& read);
