#pragma once

#include "claims/prenotazioni.h"
#include "folder/sistema_file.h"
#include "forwarding_file_system.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The system's own calls on the folder at `path`, but for the room on its
// disk, which is the tests' to give: plenty, so that a nearly full disk
// fails only the tests about it, which give less.
class SistemaDiProva : public ForwardingFileSystem {
public:
    explicit SistemaDiProva(std::unique_ptr<SistemaFile> real) : ForwardingFileSystem(*real), Own(std::move(real)) {}
    Esito FreeSpace(std::uint64_t& bytes) override
    {
        bytes = std::uint64_t{1} << 50;
        return Esito();
    }

private:
    const std::unique_ptr<SistemaFile> Own;
};

inline std::unique_ptr<SistemaFile> FilesOf(const std::filesystem::path& path)
{
    std::unique_ptr<SistemaFile> files;
    const Esito opened = OpenFolder(path.string(), files);
    EXPECT_TRUE(opened.ok()) << path << ": " << opened.text();
    return opened.ok() ? std::make_unique<SistemaDiProva>(std::move(files)) : nullptr;
}

// Each test has a fresh temporary folder of its own: it names the files there
// through Path(name), reaches the folder through the system's own calls on
// it and starts the program there. The process stays where it was.
class WorkingFolder : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        Temporary = std::make_unique<TemporaryFolder>(std::string(info->test_suite_name()) + "-" + info->name());
        folder_ = Temporary->Path();
        Open();
    }

    void TearDown() override
    {
        Made.reset();
        Seam.reset();
        Temporary.reset();
    }

    // Starts over in an empty folder, which the same calls then reach.
    void Empty()
    {
        Temporary->Empty();
        Open();
    }
    // A file in the test's folder, by its name there.
    std::filesystem::path Path(const std::filesystem::path& name) const { return folder_ / name; }
    std::vector<std::string> FileNames() const { return Temporary->FileNames(); }
    // The entries of the records' folder.
    std::vector<std::string> RecordNames() const { return Temporary->FileNames("in-corso"); }
    // The system's own calls on the test's folder, the same object for the
    // whole test.
    SistemaFile& Files() { return Current; }
    // The claims of this process there, one for the whole test.
    Prenotazioni& ProcessClaims()
    {
        if (Made == nullptr)
            Made = std::make_unique<Prenotazioni>(Current);
        return *Made;
    }

    std::filesystem::path folder_;

private:
    // Calls passed to the folder of the moment.
    class Attuale : public ForwardingFileSystem {
    public:
        using ForwardingFileSystem::ForwardingFileSystem;
        using ForwardingFileSystem::Retarget;
    };

    void Open()
    {
        auto opened = FilesOf(folder_);
        Current.Retarget(*opened);
        // The one before may still be held by an open file.
        OldSeams.push_back(std::move(Seam));
        Seam = std::move(opened);
    }

    std::unique_ptr<TemporaryFolder> Temporary;
    std::unique_ptr<SistemaFile> Seam;
    std::vector<std::unique_ptr<SistemaFile>> OldSeams;
    Attuale Current{*Placeholder()};
    std::unique_ptr<Prenotazioni> Made;

    static SistemaFile* Placeholder()
    {
        static const std::unique_ptr<SistemaFile> none = FilesOf("/");
        return none.get();
    }
};
