#pragma once

#include "forwarding_file_system.h"

#include <memory>
#include <string>

// The calls below, but that no file is made without a name, as on a file
// system that makes none: the files on their way take names of their own.
class NamedFilesOnly : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Esito CreateUnnamed(const std::string&, std::unique_ptr<FileAperto>&) override
    {
        return Esito::callFailure("open", Esito::Codice::Unsupported);
    }
};
