#include "program_windows.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

DMDIFrame& FrameOf(const TApplication& app)
{
    return *dynamic_cast<DMDIFrame*>(app.GetMainWindow());
}

QMainWindow& MainWindowOf(const TApplication& app)
{
    return *qobject_cast<QMainWindow*>(app.GetMainWindow()->GetWidget());
}

void Choose(const TApplication& app, int command)
{
    for (QAction* popup : MainWindowOf(app).menuBar()->actions())
        for (QAction* item : popup->menu()->actions())
            if (!item->isSeparator() && item->data().toInt() == command) {
                item->trigger();
                return;
            }
    ADD_FAILURE() << "no menu item for command " << command;
}

void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void ProgramWindows::SetUp()
{
    App = std::make_unique<DApp>();
    App->InitInstance();
    Settle();
}

void ProgramWindows::TearDown()
{
    App.reset();
    Settle();
}

QMdiArea& ProgramWindows::Client() const
{
    return *qobject_cast<QMdiArea*>(MainWindow().centralWidget());
}

QList<QMdiSubWindow*> ProgramWindows::ProgressWindows() const
{
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* child : Client().subWindowList())
        if (child->isVisible())
            shown.append(child);
    return shown;
}
