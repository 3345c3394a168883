#pragma once

// The program started without arguments: replaces this process with the
// window program, installed beside it by the package that holds the windows,
// so that no batch ever loads the window libraries. Where that program is
// not installed, says in one line which package holds it and gives 1.
int StartWindows(char* argv[]);
