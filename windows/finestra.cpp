#include "finestra.h"

namespace {
constexpr const char* Face = "Times New Roman";
}

const TResponseTable Finestra::Table{&TMDIChild::Table, {
    OnMessage<&Finestra::DefaultProcessing>(WM_KEYDOWN),
}};

Finestra::Finestra(TMDIClient& parent, stringa title) : TMDIChild(parent, title.buf)
{
    Attr.Style |= WS_BORDER | WS_VSCROLL | WS_HSCROLL;
    Attr.ExStyle |= WS_EX_CLIENTEDGE;
    NormalFont = std::make_unique<TFont>(Face, 20, 8);
    SmallFont = std::make_unique<TFont>(Face, 18, 6);
    LargeFont = std::make_unique<TFont>(Face, 90, 35);
    MediumFont = std::make_unique<TFont>(Face, 50, 15);
}
