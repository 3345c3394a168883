#pragma once

#include "window.h"

// The client area of an MDI frame, in which the MDI child windows live.
// Moving between and closing child windows from the keyboard is its own
// business.
class TMDIClient : public TWindow {
public:
    TMDIClient();

protected:
    QWidget* MakeWidget(QWidget* parentWidget) override;
};
