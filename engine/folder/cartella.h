#pragma once

#include "folder/esito.h"
#include "folder/file_nuovo.h"
#include "folder/sistema_file.h"
#include "lists/element.h"
#include "numero.h"

#include <cstdint>
#include <memory>
#include <string>

// The working folder's files: the marker, the prime list file and the list
// files. A file under its final name is always whole: each is written
// without a name, or where the file system makes no such file under a
// temporary name in the records' folder, marked with its writer, and takes
// its final name once synced.
class Cartella {
public:
    // `writer` is the mark that the names of the files on their way carry.
    Cartella(SistemaFile& files, std::string writer) : Files(&files), Writer(std::move(writer)) {}

    // Replaces the list file, whatever it held, by the list: a run done
    // again writes the same file.
    Esito WriteListFile(numero n, const _myElement* list, bool primeList);
    // The same in two steps, so that the writer may go on with other work
    // while the disk takes the file: the list written under a new name,
    // then put in place, durably. Nothing pending is put in place at once.
    Esito BeginListFile(numero n, const _myElement* list, bool primeList, FileNuovo& file);
    Esito PutInPlace(FileNuovo& file);
    // Appends the numbers of the prime list file to the list.
    Esito ReadPrimeFile(numero n, _myElement*& primes, _myElement*& primesTail);

    // A missing marker counts as 0.
    Esito ReadMarker(numero& value);
    // Replaces the marker; the claims alone call it, one at a time.
    Esito WriteMarker(numero value);
    // A new file on its way to the final name, its lock held: without a
    // name (`name` empty), or else under a new one in the records' folder,
    // marked with the writer.
    Esito CreateTemporary(const std::string& finalName, std::string& name, std::unique_ptr<FileAperto>& file);

private:
    // Writes the file under a new name, syncs it and gives it its final
    // name in one step.
    template <class Fill>
    Esito Replace(const std::string& name, Fill fill);
    // The first step: the file under a new name.
    template <class Fill>
    Esito Begin(const std::string& name, Fill fill, FileNuovo& file);
    // The second: synced, then named.
    Esito Name(FileNuovo& file);
    // Gives a file made without a name its final name.
    Esito NameUnnamed(FileNuovo& file);

    SistemaFile* Files;
    std::string Writer;
};

// Why a marker read from the folder cannot be taken as it stands: past the
// sieve's reach, or off the millions, where no interval of a folder ends.
// Empty when it can.
std::string MarkerFault(numero marker);
