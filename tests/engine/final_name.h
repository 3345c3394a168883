#pragma once

#include "folder/file_names.h"

#include <string>

// The name that a file under a temporary name is on its way to; any other
// name as it stands.
inline std::string FinalNameOf(const std::string& name)
{
    const std::string leaf = name.substr(name.rfind('/') + 1);
    const NomeVoce entry = ParseEntryName(leaf);
    if (entry.Kind != NomeVoce::Tipo::Temporary)
        return name;
    const std::string base = leaf.substr(0, leaf.rfind(".nuovo-"));
    return entry.Final == NomeVoce::Tipo::Record ? RecordsFolderName() + "/" + base : base;
}
