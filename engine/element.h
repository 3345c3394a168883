#pragma once

#include "numero.h"

// Node of the engine's ascending, singly linked number lists.
struct _myElement {
    numero Value;
    _myElement* Next = nullptr;
};

// A run holds about a million nodes at once.
static_assert(sizeof(_myElement) <= 32);

// Nodes come from a pool of the calling thread: a run allocates and releases
// about two million of them, each on its own thread.
_myElement* NewElement(numero value);
void ReleaseElement(_myElement* node);
