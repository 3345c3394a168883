#pragma once

#include "application.h"

// The application object: builds the main frame with its client, menu and
// icon.
class DApp : public TApplication {
public:
    DApp();

protected:
    void InitMainWindow() override;
    // The runs go on working as the process ends: none is let begin a
    // record it could not finish.
    int TermInstance(int status) override;
};
