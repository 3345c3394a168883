#pragma once

#include "font.h"
#include "mdi_child.h"
#include "stringa.h"

#include <memory>

// Base of the program's MDI child windows: scroll bars and a sunken edge,
// and four fonts of its own.
class Finestra : public TMDIChild {
public:
    Finestra(TMDIClient& parent, stringa title);

    static const TResponseTable Table;
    const TResponseTable& Responses() const override { return Table; }

protected:
    std::unique_ptr<TFont> SmallFont;
    std::unique_ptr<TFont> NormalFont;
    std::unique_ptr<TFont> MediumFont;
    std::unique_ptr<TFont> LargeFont;
};
