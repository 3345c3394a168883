#include "runtime_folder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

void ProvideRuntimeFolder()
{
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return;
    const QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-%1").arg(getuid()));
    // A folder that exists and is not private is Qt's to complain about.
    mkdir(folder.constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", folder);
}
