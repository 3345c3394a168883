#include "window_services.h"

#include "application.h"
#include "frame_window.h"
#include "message_box.h"
#include "window.h"
#include "window_registry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Guards what other threads leave for the interface thread. It waits in
// lists of the program's own, and the event that wakes the interface thread
// carries none of it: the thread sanitizer sees this lock, but not Qt's event
// queue, whose libraries are built without it.
std::mutex pendingLock;
// Windows waiting for a repaint. Requests for one window fold into one entry
// until the interface thread takes them, and one event serves them all.
std::vector<HWND> pending;
// The texts of boxes waiting to be shown, in the order asked.
std::vector<std::string> pendingBoxes;

void repaintPending()
{
    static std::vector<HWND> taken;
    {
        const std::lock_guard lock(pendingLock);
        std::swap(taken, pending);
    }
    for (const HWND handle : taken)
        if (TWindow* window = FindWindow(handle))
            window->Invalidate();
    taken.clear();
}

void showPendingBoxes()
{
    std::vector<std::string> texts;
    {
        const std::lock_guard lock(pendingLock);
        std::swap(texts, pendingBoxes);
    }
    const TApplication* application = GetApplicationObject();
    TFrameWindow* main = application ? application->GetMainWindow() : nullptr;
    if (!main || !main->GetWidget())
        return;
    for (const std::string& text : texts) {
        auto* box = new QMessageBox(main->GetWidget());
        SetUpMessageBox(*box, text.c_str(), nullptr);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

// Takes, on the interface thread, what other threads left for it. The event
// is a plain one, built, handed over and deleted by Qt's own code, and the
// program never reads it.
class PendingReceiver : public QObject {
protected:
    void customEvent(QEvent*) override
    {
        repaintPending();
        showPendingBoxes();
    }
};

void wakeInterfaceThread()
{
    // On the interface thread whichever thread asks first, and never
    // destroyed: runs may report until the process ends.
    static QObject* const receiver = [] {
        auto* created = new PendingReceiver;
        created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    QCoreApplication::postEvent(receiver, new QEvent(QEvent::User));
}

}  // namespace

void InvalidateRect(HWND window)
{
    {
        const std::lock_guard lock(pendingLock);
        if (std::ranges::find(pending, window) != pending.end())
            return;
        pending.push_back(window);
        if (pending.size() > 1)
            return;
    }
    wakeInterfaceThread();
}

void SetActiveWindow(HWND handle)
{
    TWindow* window = FindWindow(handle);
    if (!window)
        return;
    QWidget* widget = window->GetWidget();
    if (auto* child = qobject_cast<QMdiSubWindow*>(widget); child && child->mdiArea())
        child->mdiArea()->setActiveSubWindow(child);
    else
        widget->activateWindow();
}

void PostMessageBox(std::string text)
{
    {
        const std::lock_guard lock(pendingLock);
        pendingBoxes.push_back(std::move(text));
        if (pendingBoxes.size() > 1)
            return;
    }
    wakeInterfaceThread();
}
