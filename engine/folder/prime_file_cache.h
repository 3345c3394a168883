#pragma once

#include "folder/sistema_file.h"
#include "lists/element.h"

// The numbers of a prime list file as the process last read them, so that
// the many runs of one process read and parse the file once. They stand for
// the file only while its stamp is the one it had when they were read: a
// file replaced, written or touched since is read again.

// Appends the numbers read from the file in this state; false, and nothing
// appended, when the file was not read in this state.
bool AppendRememberedPrimes(const ImprontaFile& stamp, _myElement*& primes, _myElement*& primesTail);

// Remembers the list as read from the file in this state, in place of any
// list remembered before.
void RememberPrimes(const ImprontaFile& stamp, const _myElement* list);
