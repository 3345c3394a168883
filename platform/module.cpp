#include "module.h"

#include <algorithm>

const TMenuResource* TModule::FindMenu(int id) const
{
    const auto found = std::ranges::find(Menus, id, &TMenuResource::Id);
    return found == Menus.end() ? nullptr : &*found;
}

const TIconResource* TModule::FindIcon(int id) const
{
    const auto found = std::ranges::find(Icons, id, &TIconResource::Id);
    return found == Icons.end() ? nullptr : &*found;
}
