#include "about_text.h"

const char AboutText[] =
    "Generatore Zorlanda " PROGRAM_VERSION "\n\n"
    "Separa i numeri naturali in primi e quinzoli, un milione alla volta,\n"
    "con il crivello di Eratostene.\n\n"
    "Scritto dai suoi sviluppatori, con Qt per le finestre.";
