#pragma once

#include "indicatore_avanzamento.h"
#include "run/proprietario.h"

#include <cstdint>

// The owner of one of a batch's runs: hands its reports to the display.
class ProprietarioLotto : public Proprietario {
public:
    ProprietarioLotto(IndicatoreAvanzamento& display, std::size_t run) : Display(display), Run(run) {}

    void ReportProgress(numero, numero end, numero progress) override
    {
        Display.Report(Run, end.toUnsigned(), progress.toUnsigned());
    }

    void ReportFailure(stringa message) override { Display.Say(message.text()); }
    void ReportNotice(stringa message) override { Display.SayOnce(message.text()); }

private:
    IndicatoreAvanzamento& Display;
    const std::size_t Run;
};
