#include "batch_main.h"
#include "startup.h"

// Without arguments the window program; with them a batch, which needs no
// display.
int main(int argc, char* argv[])
{
    return argc > 1 ? BatchMain(argc, argv) : StartWindowProgram(argc, argv);
}
