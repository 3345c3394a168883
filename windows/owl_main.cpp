#include "dapp.h"

int OwlMain(int, char*[])
{
    DApp app;
    return app.Run();
}
