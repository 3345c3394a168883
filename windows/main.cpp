#include "startup.h"

// Started by generatore_zorlanda without arguments, which has already opened
// the standard streams and set the signals it inherits.
int main(int argc, char* argv[])
{
    return StartWindowProgram(argc, argv);
}
