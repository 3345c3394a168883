#pragma once

#include "claims/scheda_prenotazione.h"
#include "folder/sistema_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

// The processes that claim records name: this one, and one of this machine
// that has ended.

inline IdProcesso Me()
{
    std::unique_ptr<SistemaFile> files;
    IdProcesso me;
    EXPECT_TRUE(OpenFolder(".", files).ok());
    EXPECT_TRUE(files->ThisProcess(me).ok());
    return me;
}

// The record as a child process writes it before it ends.
inline std::string EndedProcessRecord()
{
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        const std::string text = RecordText(Me());
        _exit(write(pipeEnds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    char text[1024];
    const ssize_t size = read(pipeEnds[0], text, sizeof text);
    close(pipeEnds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return std::string(text, static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
}
