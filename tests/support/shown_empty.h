#pragma once

#include "forwarding_file_system.h"

#include <memory>
#include <string>

// A mount whose caches show one file, just renamed into place, as it was
// before its writer filled it: empty, for its first `opens` opens.
class ShownEmpty : public ForwardingFileSystem {
public:
    ShownEmpty(SistemaFile& target, std::string name, int opens)
        : ForwardingFileSystem(target), Name(std::move(name)), Opens(opens)
    {
    }
    Esito OpenForReading(const std::string& name, bool followLink, std::unique_ptr<FileAperto>& file) override
    {
        const Esito opened = Real().OpenForReading(name, followLink, file);
        if (opened.ok() && name == Name && Opens > 0) {
            --Opens;
            file = std::make_unique<EmptyFile>(std::move(file));
        }
        return opened;
    }

private:
    class EmptyFile : public ForwardingFile {
    public:
        using ForwardingFile::ForwardingFile;
        Esito Read(char*, std::size_t, std::size_t& got) override
        {
            got = 0;
            return Esito();
        }
    };

    const std::string Name;
    int Opens;
};
