#pragma once

#include "numero.h"

// The one thing a run asks of its owner. Called on the run's own thread, by
// any number of runs at once.
class Proprietario {
public:
    virtual void ReportProgress(numero start, numero end, numero progress) = 0;

protected:
    ~Proprietario() = default;
};
