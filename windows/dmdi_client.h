#pragma once

#include "mdi_client.h"
#include "stringa.h"

#include <atomic>

class DMDIFrame;
class FAvanzamento;

// The frame's client area, which keeps track of the one progress window.
class DMDIClient : public TMDIClient {
public:
    DMDIClient() = default;

    // Closes an open progress window, then opens and activates a new one.
    void OpenProgressWindow(stringa title, const DMDIFrame& frame);
    void CloseProgressWindow();
    // From any thread: asks the open progress window, if any, to repaint.
    void RepaintProgressWindow();

    static const TResponseTable Table;
    const TResponseTable& Responses() const override { return Table; }

private:
    void EvParentNotify(unsigned event, HWND child, unsigned childId);

    // Interface thread only.
    FAvanzamento* ProgressWindow = nullptr;
    // What workers read: the open progress window's handle, none otherwise.
    std::atomic<HWND> ProgressHandle{};
};
