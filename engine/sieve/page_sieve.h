#pragma once

#include "lists/element.h"
#include "numero.h"

// List operations of the page sieve. Every list is handed to them, the prime
// list by its first and last node; what the sieve carries from one page to
// the next is a StatoPagine that the caller owns and hands in.

class StatoPagine;

// The page becomes every number from start to end, both included.
void BuildPage(numero start, numero end, _myElement*& page);

// Removes from the page every number that a listed prime up to the square
// root of the page end divides, other than the prime itself. With
// moveNewPrimes, once the list is used up, the page's first remaining number
// moves to the end of the prime list and sieves in turn. The page holds at
// most PageSize numbers, one after another as BuildPage makes them, and ends
// at pageEnd.
void SievePage(StatoPagine& state, _myElement*& primes, _myElement*& primesTail, _myElement*& page, numero pageEnd,
               bool moveNewPrimes);

// Links the page's survivors after the last prime.
void AppendSurvivors(_myElement*& primesTail, _myElement* page);

// Appends every number from `from` up to, not including, `bound` that is not
// among the ascending survivors.
void CollectNonPrimes(_myElement*& first, _myElement*& last, _myElement* survivors, numero from, numero bound);
