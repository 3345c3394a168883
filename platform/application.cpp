#include "application.h"

#include "frame_window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {
TApplication* current = nullptr;
}

TApplication::TApplication(const TModule& module, const char* name)
    : Module(module), Name(name ? name : ""), ToolkitTexts(std::make_unique<QTranslator>())
{
    if (ToolkitTexts->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(ToolkitTexts.get());
    current = this;
}

TApplication::~TApplication()
{
    MainWindow.reset();
    current = nullptr;
}

TApplication* GetApplicationObject()
{
    return current;
}

void TApplication::SetMainWindow(TFrameWindow* window)
{
    MainWindow.reset(window);
}

void TApplication::InitInstance()
{
    InitMainWindow();
    MainWindow->Create();
    // Windows without an icon of their own, the MDI children among them,
    // show the program's.
    QApplication::setWindowIcon(MainWindow->GetWidget()->windowIcon());
    MainWindow->Show();
}

int TApplication::Run()
{
    InitInstance();
    const int status = TermInstance(QApplication::exec());
    // Worker threads hold the main window as the owner they report to, and
    // nothing stops them or waits for them. So no window object may be
    // released while they run: the process ends here, with the loop,
    // without releasing the windows or running static destructors.
    std::fflush(nullptr);
    std::_Exit(status);
}
