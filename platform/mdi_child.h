#pragma once

#include "frame_window.h"

class TMDIClient;

// A child window inside an MDI client. Closed by the user, it is destroyed
// and its object released by the platform; destroyed by the program, its
// object stays with the client until released.
class TMDIChild : public TFrameWindow {
public:
    TMDIChild(TMDIClient& parent, const char* title);

protected:
    QWidget* MakeWidget(QWidget* parentWidget) override;
    QWidget* ClientArea() const override;
    void CloseByUser() override;
};
