#pragma once

#include "mdi_frame.h"
#include "numero.h"
#include "run/proprietario.h"
#include "stringa.h"

#include <mutex>
#include <set>
#include <string>

class DMDIClient;

// The main frame: the menu commands, and the latest progress report of any
// worker run, which the progress window shows.
class DMDIFrame : public TMDIFrame, public Proprietario {
public:
    DMDIFrame(stringa caption, DMDIClient& client);

    // Called by worker runs on their own threads.
    void ReportProgress(numero start, numero end, numero progress) override;
    // Writes the message to standard error and shows it in a box of its
    // own, without holding up the run.
    void ReportFailure(stringa message) override;
    // The same, once for each message while the program runs.
    void ReportNotice(stringa message) override;

    numero GetIntervalStart() const;
    numero GetIntervalEnd() const;
    numero GetProgress() const;

    static const TResponseTable Table;
    const TResponseTable& Responses() const override { return Table; }

private:
    void CmNuovoIntervallo1();
    void CmNuovoIntervallo2();
    void CmNuovoIntervallo3();
    void CmVisualizzaAvanzamento();
    void CmEsci();
    void CmAiuto();
    void CmAbout();
    void StartWorker();

    DMDIClient& Client;
    // Held only for copying the three values, so a report never waits for
    // more than another copy.
    mutable std::mutex ProgressLock;
    numero IntervalStart;
    numero IntervalEnd;
    numero Progress;
    std::mutex NoticesLock;
    std::set<std::string> Told;
};
