// The program's resources: menu 1 and icon group 2.

#include "program_module.h"
#include "resource_ids.h"

#include "zorlanda_icon.xpm"

namespace {

constexpr TMenuItem fileItems[] = {
    {"NuovoIntervallo1", CM_NUOVOINTERVALLO1},
    {"NuovoIntervallo2", CM_NUOVOINTERVALLO2},
    {"NuovoIntervallo3", CM_NUOVOINTERVALLO3},
    {"Visualizza &Avanzamento", CM_VISUALIZZAAVANZAMENTO},
    {"&Esci", CM_ESCI},
};

constexpr TMenuItem helpItems[] = {
    {"&Aiuto Numeri Primi", CM_AIUTO},
    {nullptr, 0},
    {"&About", CM_ABOUT},
};

constexpr TMenuPopup popups[] = {
    {"&File", fileItems},
    {"&Help", helpItems},
};

constexpr TMenuResource menus[] = {{IDM_ZORLANDA, popups}};
constexpr TIconResource icons[] = {{IDI_ZORLANDA, zorlanda_icon}};

}  // namespace

const TModule ProgramModule{menus, icons};
