#pragma once

#include "frame_window.h"

class TMDIClient;

// The main frame of a multiple-document program: a frame window whose
// client area is an MDI client, which becomes its child window.
class TMDIFrame : public TFrameWindow {
public:
    TMDIFrame(const char* title, int menuId, TMDIClient& client, const TModule* module = nullptr);

    TMDIClient& GetClientWindow() const { return ClientWindow; }

protected:
    void SetupWindow() override;

private:
    TMDIClient& ClientWindow;
};
