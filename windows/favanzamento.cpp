#include "favanzamento.h"

#include "dmdi_frame.h"

const TResponseTable FAvanzamento::Table{&Finestra::Table, {
    OnMessage<&FAvanzamento::EvSize>(WM_SIZE),
}};

FAvanzamento::FAvanzamento(TMDIClient& parent, stringa title, const DMDIFrame& frame)
    : Finestra(parent, title), Frame(frame)
{
}

void FAvanzamento::Paint(TDC& dc, bool, TRect&)
{
    dc.SelectObject(*NormalFont);
    const stringa progress = stringa("   Avanzamento: ") + Frame.GetProgress().toText();
    dc.TextOut(20, 20, progress.buf, progress.num);
    const stringa interval = stringa("Intervallo: ") + Frame.GetIntervalStart().toText() + stringa("  -  ") +
                             Frame.GetIntervalEnd().toText();
    dc.TextOut(20, 60, interval.buf, interval.num);
}
