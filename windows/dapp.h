#pragma once

#include "application.h"

// The application object: builds the main frame with its client, menu and
// icon.
class DApp : public TApplication {
public:
    DApp();

protected:
    void InitMainWindow() override;
};
