#include "about_text.h"

// The Help box calls the primes "quinzoli"; the credit keeps its word.
const char AboutText[] =
    "Generatore Zorlanda " PROGRAM_VERSION "\n\n"
    "Calcola i quinzoli, cioè i numeri primi, con il crivello di\n"
    "Eratostene, un milione di numeri alla volta, e di ogni\n"
    "intervallo scrive i numeri non primi in un file.\n\n"
    "Senza finestra, da un terminale: generatore_zorlanda --help.\n"
    "Il manuale: man generatore_zorlanda.";
