#include "dmdi_frame.h"

#include "about_text.h"
#include "dmdi_client.h"
#include "resource_ids.h"
#include "run/crivello.h"
#include "thread_start.h"
#include "window_services.h"

#include <iostream>
#include <string>

namespace {

constexpr const char* HelpText =
    "Questo programma calcola i quinzoli facendo uso\ndel crivello di Eratostene. In pratica ripete ciclicamente "
    "le seguenti operazioni: \n\n1) crea una pagina di numeri consecutivi di 1000 elementi\n2) selezionando uno ad "
    "uno i numeri primi gia' calcolati elimina tutti quelli\n   della pagina che sono divisibili per quello "
    "scelto.\n3) aggiunge i quinzoli rimasti a quelli gia' calcolati.";

// Asked of the thread start; it gives a run the room it really needs.
constexpr std::size_t WorkerStackSize = 4096;

}  // namespace

const TResponseTable DMDIFrame::Table{&TMDIFrame::Table, {
    OnCommand<&DMDIFrame::CmNuovoIntervallo1>(CM_NUOVOINTERVALLO1),
    OnCommand<&DMDIFrame::CmNuovoIntervallo2>(CM_NUOVOINTERVALLO2),
    OnCommand<&DMDIFrame::CmNuovoIntervallo3>(CM_NUOVOINTERVALLO3),
    OnCommand<&DMDIFrame::CmVisualizzaAvanzamento>(CM_VISUALIZZAAVANZAMENTO),
    OnCommand<&DMDIFrame::CmEsci>(CM_ESCI),
    OnCommand<&DMDIFrame::CmAiuto>(CM_AIUTO),
    OnCommand<&DMDIFrame::CmAbout>(CM_ABOUT),
}};

DMDIFrame::DMDIFrame(stringa caption, DMDIClient& client) : TMDIFrame(caption.buf, 0, client), Client(client) {}

void DMDIFrame::ReportProgress(numero start, numero end, numero progress)
{
    {
        const std::lock_guard lock(ProgressLock);
        IntervalStart = start;
        IntervalEnd = end;
        Progress = progress;
    }
    Client.RepaintProgressWindow();
}

void DMDIFrame::ReportFailure(stringa message)
{
    std::cerr << (std::string(message.text()) + "\n") << std::flush;
    PostMessageBox(message.text());
}

void DMDIFrame::ReportNotice(stringa message)
{
    {
        const std::lock_guard lock(NoticesLock);
        if (!Told.insert(message.text()).second)
            return;
    }
    ReportFailure(message);
}

numero DMDIFrame::GetIntervalStart() const
{
    const std::lock_guard lock(ProgressLock);
    return IntervalStart;
}

numero DMDIFrame::GetIntervalEnd() const
{
    const std::lock_guard lock(ProgressLock);
    return IntervalEnd;
}

numero DMDIFrame::GetProgress() const
{
    const std::lock_guard lock(ProgressLock);
    return Progress;
}

void DMDIFrame::StartWorker()
{
    if (StartThread(WorkerEntry, WorkerStackSize, static_cast<Proprietario*>(this)))
        return;
    const char* const failure = "Errore: impossibile avviare un nuovo intervallo; il sistema non ha risorse per un "
                                "altro thread.";
    std::cerr << failure << std::endl;
    MessageBox(failure);
}

void DMDIFrame::CmNuovoIntervallo1()
{
    StartWorker();
}

void DMDIFrame::CmNuovoIntervallo2()
{
    StartWorker();
}

void DMDIFrame::CmNuovoIntervallo3()
{
    StartWorker();
}

void DMDIFrame::CmVisualizzaAvanzamento()
{
    Client.OpenProgressWindow("Avanzamento", *this);
}

void DMDIFrame::CmEsci()
{
    CloseWindow();
}

void DMDIFrame::CmAiuto()
{
    MessageBox(HelpText);
}

void DMDIFrame::CmAbout()
{
    MessageBox(AboutText);
}
