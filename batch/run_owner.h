#pragma once

#include "progress_display.h"
#include "run/proprietario.h"

#include <cstdint>

// The owner of one of a batch's runs: hands its reports to the display.
class RunOwner : public Proprietario {
public:
    RunOwner(ProgressDisplay& display, std::size_t run) : Display(display), Run(run) {}

    void ReportProgress(numero, numero end, numero progress) override
    {
        Display.Report(Run, Value(end), Value(progress));
    }

    void ReportFailure(stringa message) override { Display.Say(message.text()); }

    static std::uint64_t Value(const numero& n)
    {
        return static_cast<std::uint64_t>(n.high) * numero::limbBase + static_cast<std::uint64_t>(n.low);
    }

private:
    ProgressDisplay& Display;
    const std::size_t Run;
};
