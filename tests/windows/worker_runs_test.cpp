#include "current_folder.h"
#include "expected_folder.h"
#include "folder/file_names.h"
#include "folder_changes.h"
#include "oracle.h"
#include "program_windows.h"
#include "resource_ids.h"
#include "claims/prenotazioni.h"
#include "run/crivello.h"
#include "temporary_folder.h"
#include "working_folder.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QMainWindow>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class WorkerRuns : public ProgramWindows {
protected:
    // Runs the windows until the file has the size of its expected content,
    // looking again at each change to the folder, then gives its content.
    std::string Finished(const fs::path& file, std::size_t size)
    {
        const auto done = [&] {
            std::error_code error;
            return fs::file_size(file, error) == size && !error;
        };
        FolderChanges changes(folder.Path());
        QSocketNotifier changed(changes.Descriptor(), QSocketNotifier::Read);
        QEventLoop loop;
        QObject::connect(&changed, &QSocketNotifier::activated, [&] {
            changes.Drain();
            if (done())
                loop.quit();
        });
        QTimer::singleShot(std::chrono::minutes(2), &loop, &QEventLoop::quit);
        if (!done())
            loop.exec();
        if (!done()) {
            // Runs may still report to the frame: it must not go away.
            (void)App.release();
            return file.string() + " unfinished after 2 minutes";
        }
        return FileBytes(file);
    }

    TemporaryFolder folder{"window-runs"};
    const CurrentFolder here{folder.Path()};
};

// The first run bootstraps the first million; the next two, started together
// from the other two entries, each claim an interval of their own.
TEST_F(WorkerRuns, ThreeEntriesStartRunsThatClaimConsecutiveIntervals)
{
    Choose(CM_VISUALIZZAAVANZAMENTO);
    Choose(CM_NUOVOINTERVALLO1);
    const std::string& primes = PrimeFileBytes();
    const std::string& first = FirstMillionFileBytes();
    EXPECT_TRUE(SameBytes(Finished(folder.Path("Zorlanda0.txt"), first.size()), first));
    EXPECT_TRUE(SameFileBytes(folder.Path("numeriPrimi0.txt"), primes));

    Choose(CM_NUOVOINTERVALLO2);
    Choose(CM_NUOVOINTERVALLO3);
    const std::string& second = IntervalFileBytes(IntervalSize);
    const std::string& third = IntervalFileBytes(2 * IntervalSize);
    const fs::path secondFile = folder.Path(ListFileName(numero(IntervalSize + 1), false));
    const fs::path thirdFile = folder.Path(ListFileName(numero(2 * IntervalSize + 1), false));
    EXPECT_TRUE(SameBytes(Finished(secondFile, second.size()), second));
    EXPECT_TRUE(SameBytes(Finished(thirdFile, third.size()), third));
    EXPECT_EQ(FileBytes(folder.Path("ultimo.txt")), std::to_string(3 * IntervalSize));

    // The window shows the report of a run that was working.
    const numero end = Frame().GetIntervalEnd();
    EXPECT_TRUE(end == 2 * IntervalSize || end == 3 * IntervalSize);
}

// The user hears of a run that fails, on standard error and in a box of its
// own that holds up neither the run nor the window.
TEST_F(WorkerRuns, RunThatFailsSaysWhyInABox)
{
    std::ofstream(folder.Path("ultimo.txt")) << "abc";
    testing::internal::CaptureStderr();
    Choose(CM_NUOVOINTERVALLO1);
    QMessageBox* box = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!box && std::chrono::steady_clock::now() < deadline) {
        Settle();
        box = MainWindow().findChild<QMessageBox*>();
    }
    const std::string complaint = testing::internal::GetCapturedStderr();
    ASSERT_NE(box, nullptr);
    // The toolkit may add notes of its own after it.
    EXPECT_TRUE(complaint.starts_with("Errore: ultimo.txt non contiene un numero valido; nessun intervallo "
                                      "richiesto.\n"))
        << complaint;
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), "Errore: ultimo.txt non contiene un numero valido; nessun\nintervallo richiesto.");
    EXPECT_EQ(box->windowTitle().trimmed(), "");
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(FileBytes(folder.Path("ultimo.txt")), "abc");
    box->button(QMessageBox::Ok)->click();
    Settle();
    EXPECT_EQ(MainWindow().findChild<QMessageBox*>(), nullptr);
}

// An entry that no run made is told in a box once while the program runs,
// however many runs pass it by, and the runs go on.
TEST_F(WorkerRuns, EntryNoRunMadeIsToldOnceInABox)
{
    WriteFileBytes(folder.Path("numeriPrimi0.txt"), PrimeFileBytes());
    WriteFileBytes(folder.Path("Zorlanda0.txt"), FirstMillionFileBytes());
    std::ofstream(folder.Path("ultimo.txt")) << IntervalSize;
    // In the claims' way: in the records' folder, which every claim reads.
    const std::string stray = "in-corso/intervallo-9000001-10000000.99999999.in-corso";
    WriteFileBytes(folder.Path(stray), "lasciato\n");
    testing::internal::CaptureStderr();
    for (const std::uint64_t m : {std::uint64_t{IntervalSize}, std::uint64_t{2 * IntervalSize}}) {
        Choose(CM_NUOVOINTERVALLO1);
        const std::string& expected = IntervalFileBytes(m);
        const fs::path file = folder.Path(Intervallo::afterMarker(m).listFile());
        EXPECT_TRUE(SameBytes(Finished(file, expected.size()), expected));
    }
    Settle();
    const std::string told = testing::internal::GetCapturedStderr();
    const QList<QMessageBox*> boxes = MainWindow().findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1) << told;
    // The box breaks a long line at its spaces.
    EXPECT_TRUE(boxes[0]->text().replace('\n', ' ').startsWith(QString::fromStdString("Attenzione: " + stray + ": ")))
        << boxes[0]->text().toStdString();
    // The toolkit may add notes of its own.
    EXPECT_EQ(told.find("Attenzione: "), told.rfind("Attenzione: ")) << told;
    EXPECT_NE(told.find("Attenzione: " + stray + ": "), std::string::npos) << told;
    boxes[0]->button(QMessageBox::Ok)->click();
}

// Exit and the close box end the whole program at once, while runs work,
// with status 0 and without a sanitizer report on the way out.
class ProgramExit : public ::testing::TestWithParam<bool> {};

void exitWhileRunsWork(const fs::path& folder, bool closeBox)
{
    // A hang fails the test instead of blocking it.
    alarm(120);
    const CurrentFolder here(folder);
    DApp app;
    QTimer::singleShot(0, [&] {
        Choose(app, CM_VISUALIZZAAVANZAMENTO);
        for (const int command : {CM_NUOVOINTERVALLO1, CM_NUOVOINTERVALLO2, CM_NUOVOINTERVALLO3})
            Choose(app, command);
    });
    QTimer poll;
    poll.callOnTimeout([&] {
        if (!(FrameOf(app).GetProgress() > 0))
            return;
        poll.stop();
        if (closeBox)
            MainWindowOf(app).close();
        else
            Choose(app, CM_ESCI);
    });
    poll.start(10);
    app.Run();
}

// Restarted after such an exit, runs do again what it cut off: nothing is
// lost, and every file is whole.
TEST_P(ProgramExit, EndsWithStatusZeroWhileRunsWorkAndLosesNothing)
{
    // The program runs in a child process that ends without cleaning up, so
    // the folder has a name the child finds and the parent removes.
    const fs::path folder = fs::current_path() / (GetParam() ? "exit-by-close-box" : "exit-by-esci");
    fs::remove_all(folder);
    fs::create_directories(folder);
    EXPECT_EXIT(exitWhileRunsWork(folder, GetParam()), ::testing::ExitedWithCode(0), "");

    const auto unfinished = [&folder] {
        return std::ranges::count_if(fs::directory_iterator(folder / "in-corso"), [](const fs::directory_entry& entry) {
            return ParseEntryName(entry.path().filename().string()).Kind == NomeVoce::Tipo::Record;
        });
    };
    EXPECT_GT(unfinished(), 0);
    const std::unique_ptr<SistemaFile> files = FilesOf(folder);
    while (unfinished() > 0) {
        Prenotazioni engineClaims(*files);
        Crivello engine(engineClaims);
        ASSERT_TRUE(engine.Run());
    }
    // The runs that had claimed an interval when the program ended.
    const int end = std::stoi(FileBytes(folder / "ultimo.txt"));
    EXPECT_GE(end, IntervalSize);
    ExpectFolderComplete(folder, static_cast<std::uint64_t>(end));
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(EsciAndCloseBox, ProgramExit, ::testing::Bool());

TEST(ProgramWithoutDisplay, SaysSoInOneLineAndFails)
{
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + PROGRAM_PATH + " 2>&1";
    FILE* program = popen(command.c_str(), "r");
    ASSERT_NE(program, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, program))
        output += buffer;
    const int status = pclose(program);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find("schermo"), std::string::npos) << output;
}

}  // namespace
