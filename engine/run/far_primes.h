#pragma once

#include "lists/element.h"
#include "sieve/primi_lontani.h"

#include <cstdint>
#include <memory>

// The far primes of the process, shared by all its runs: made when a run
// first needs them, and made longer when a run needs more, a step ahead of
// it so that rising markers seldom ask again. A run keeps the table it was
// given while it sieves, whatever later runs are given. `primes` lists every
// prime up to PrimiLontani::From.
std::shared_ptr<const PrimiLontani> FarPrimesUpTo(std::uint32_t upTo, const _myElement* primes);
