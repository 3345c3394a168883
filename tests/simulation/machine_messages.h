#pragma once

#include <string>
#include <vector>

// What a test and a simulated machine say to each other over a socket pair
// of SOCK_SEQPACKET, which keeps each message whole: a message is a list of
// words, each ended by a zero byte, and may carry open files along.
//
//   test to machine:  start <id> <folder> <variables> <variable>... <program> <argument>...
//                     with the program's standard output and error;
//                     signal <id> <number>
//   machine to test:  ready <how it is set apart>
//                     ended <id> <exit status, or minus the signal that ended it>

// False when the other side has gone.
bool SendWords(int socket, const std::vector<std::string>& words, const std::vector<int>& files = {});
// False when the other side has gone. The files received are closed on exec.
bool ReceiveWords(int socket, std::vector<std::string>& words, std::vector<int>& files);
