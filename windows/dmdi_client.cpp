#include "dmdi_client.h"

#include "favanzamento.h"
#include "window_services.h"

#include <algorithm>

const TResponseTable DMDIClient::Table{&TMDIClient::Table, {
    OnParentNotify<&DMDIClient::EvParentNotify>(),
    OnMessage<&DMDIClient::DefaultProcessing>(WM_KEYDOWN),
}};

void DMDIClient::OpenProgressWindow(stringa title, const DMDIFrame& frame)
{
    if (ProgressWindow)
        CloseProgressWindow();
    ProgressWindow = new FAvanzamento(*this, title, frame);
    ProgressWindow->Create();
    ProgressHandle = ProgressWindow->GetHandle();
    SetActiveWindow(ProgressWindow->GetHandle());
}

// The window object is released at once: nothing refers to it any more.
void DMDIClient::CloseProgressWindow()
{
    // Destroying it brings the destroy notification, which clears the field.
    FAvanzamento* closing = ProgressWindow;
    if (closing) {
        closing->Destroy();
        delete closing;
    }
    ProgressWindow = nullptr;
    ProgressHandle = HWND{};
}

void DMDIClient::RepaintProgressWindow()
{
    if (const HWND handle = ProgressHandle; handle != HWND{})
        InvalidateRect(handle);
}

void DMDIClient::EvParentNotify(unsigned event, HWND child, unsigned)
{
    if (event != WM_DESTROY)
        return;
    const auto& children = GetChildren();
    const auto found = std::ranges::find(children, child, &TWindow::GetHandle);
    if (found != children.end() && *found == ProgressWindow) {
        ProgressWindow = nullptr;
        ProgressHandle = HWND{};
    }
}
