#pragma once

// The program started with arguments: runs intervals without any window.
// Gives the exit status.
int BatchMain(int argc, char* argv[]);
