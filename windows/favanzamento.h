#pragma once

#include "dc.h"
#include "finestra.h"

class DMDIFrame;

// The progress window: two lines with the latest report the frame holds.
class FAvanzamento : public Finestra {
public:
    FAvanzamento(TMDIClient& parent, stringa title, const DMDIFrame& frame);

    static const TResponseTable Table;
    const TResponseTable& Responses() const override { return Table; }

protected:
    void Paint(TDC& dc, bool erase, TRect& rect) override;

private:
    const DMDIFrame& Frame;
};
