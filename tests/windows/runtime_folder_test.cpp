#include "program_windows.h"
#include "runtime_folder.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

QStringList messages;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    messages.append(message);
}

// The variables the test changes, as they were.
class SavedEnvironment {
public:
    ~SavedEnvironment()
    {
        for (const auto& [name, value] : saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

private:
    std::pair<const char*, QByteArray> saved[2] = {{"XDG_RUNTIME_DIR", qgetenv("XDG_RUNTIME_DIR")},
                                                   {"TMPDIR", qgetenv("TMPDIR")}};
};

// Without XDG_RUNTIME_DIR, Qt finds a runtime folder of the user's own,
// private to them, and has nothing to say about it.
TEST(RuntimeFolder, IsPrivateToTheUserAndKeepsQtQuiet)
{
    const SavedEnvironment environment;
    const QTemporaryDir temp;
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));

    ProvideRuntimeFolder();
    messages.clear();
    qInstallMessageHandler(keepMessage);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    qInstallMessageHandler(nullptr);

    EXPECT_EQ(messages, QStringList{});
    EXPECT_EQ(folder, temp.path() + QStringLiteral("/runtime-%1").arg(getuid()));
    const QFileInfo info(folder);
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.ownerId(), getuid());
    EXPECT_EQ(info.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                      QFile::WriteUser | QFile::ExeUser);
}

}  // namespace
