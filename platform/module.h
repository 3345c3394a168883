#pragma once

#include <span>

// The resources a program module carries, found by id.
struct TMenuItem {
    const char* Text;  // null: a separator
    int Command;
};

struct TMenuPopup {
    const char* Text;
    std::span<const TMenuItem> Items;
};

struct TMenuResource {
    int Id;
    std::span<const TMenuPopup> Popups;
};

struct TIconResource {
    int Id;
    const char* const* Image;  // in XPM form
};

struct TModule {
    std::span<const TMenuResource> Menus;
    std::span<const TIconResource> Icons;

    const TMenuResource* FindMenu(int id) const;
    const TIconResource* FindIcon(int id) const;
};
