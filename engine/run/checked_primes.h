#pragma once

#include "lists/element.h"
#include "numero.h"

// The prime list that a run of the process last found right, and how far:
// the runs of a process read the same list file again and again, and a list
// that holds the same numbers needs no sieve to be found right again.

// Whether the list starts with the primes up to `limit` of a list found
// right at least as far, and holds no other number up to it.
bool CheckedBefore(const _myElement* primes, numero limit);

// Remembers the list's numbers up to `limit`, which a run found to be every
// prime up to it, in place of any remembered before.
void RememberChecked(const _myElement* primes, numero limit);
