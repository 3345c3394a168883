#pragma once

#include <string>

// Sets the calling process apart as a machine of its own: namespaces for
// its host name, its process numbers and its mounts, as root directly and
// otherwise inside a user namespace that maps the user to itself. Where
// process numbers are set apart, the process goes on as the first process
// of its namespace, a child of the caller, which only waits for it and
// ends as it ends; that one mounts a /proc of its own, so that the numbers
// there are those of its namespace, and takes the host name.
//
// `how` says how the machine is set apart, or, where the system allows no
// namespaces, why it is a plain process, which shares everything with the
// test. False where it is neither, and `how` says why.
bool SetApart(const std::string& host, std::string& how);
