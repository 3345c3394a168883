#pragma once

// The start-up of the window program: sets up the platform, calls the
// program's OwlMain and gives its exit status. Fails, saying why, when there
// is no display.
int StartWindowProgram(int argc, char* argv[]);
