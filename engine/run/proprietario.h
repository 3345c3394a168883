#pragma once

#include "numero.h"
#include "stringa.h"

// What a run asks of its owner. Called on the run's own thread, by any
// number of runs at once; neither may wait for anything but a brief lock.
class Proprietario {
public:
    virtual void ReportProgress(numero start, numero end, numero progress) = 0;
    // The run could not do its work: the owner tells the user, in one line
    // that says what failed and why.
    virtual void ReportFailure(stringa message) = 0;
    // The run met an entry in the folder that no run made, and went on
    // past it: the owner tells the user, once for each message.
    virtual void ReportNotice(stringa message) = 0;

protected:
    ~Proprietario() = default;
};
