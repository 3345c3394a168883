#pragma once

#include "numero.h"

#include <cstdint>
#include <string>

// Every name the engine gives a file of its working folder.

// The last number of the last interval claimed.
std::string MarkerFileName();
// Held locked by the run that is claiming an interval.
std::string ClaimLockFileName();
// "numeriPrimi<n>.txt" or "Zorlanda<n>.txt".
std::string ListFileName(numero n, bool primeList);
// The number and the kind of list that a list file's name stands for; false
// for any other name.
bool ParseListFileName(const std::string& name, numero& n, bool& primeList);
// The prime list file's name with a capital first letter, which a folder
// that tells letters' case apart may hold instead.
std::string CapitalPrimeFileName(numero n);
// The record of the interval after `marker` while a run works on it, for
// instance "intervallo-1000001-2000000.in-corso". Each takeover of the
// interval makes the next generation, "intervallo-1000001-2000000.1.in-corso"
// and so on: only the highest one present stands for the interval.
std::string ClaimRecordName(numero marker, std::uint64_t generation = 0);
// The marker and the generation of the interval that a claim record's name
// stands for; false for any other name.
bool ParseClaimRecordName(const std::string& name, numero& marker, std::uint64_t& generation);
bool ParseClaimRecordName(const std::string& name, numero& marker);
// A new name to write the file under before it takes its final name.
std::string TemporaryName(const std::string& finalName);
// Whether the name is one that TemporaryName gives.
bool IsTemporaryName(const std::string& name);
