#pragma once

// The start-up of the window program: sets up the platform, calls the
// program's OwlMain and gives its exit status. Without a display, or when
// the window system does not start, says so in one line and gives 1.
int StartWindowProgram(int argc, char* argv[]);
