#include "window_services.h"

#include "application.h"
#include "frame_window.h"
#include "message_box.h"
#include "window.h"
#include "window_registry.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex pendingLock;
// Windows waiting for a repaint. Requests for one window fold into one entry
// until the interface thread takes them, and one queued call serves them all.
std::vector<HWND> pending;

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
    QMetaObject::invokeMethod(QCoreApplication::instance(), repaintPending, Qt::QueuedConnection);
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
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [text = std::move(text)] {
            const TApplication* application = GetApplicationObject();
            TFrameWindow* main = application ? application->GetMainWindow() : nullptr;
            if (!main || !main->GetWidget())
                return;
            auto* box = new QMessageBox(main->GetWidget());
            SetUpMessageBox(*box, text.c_str(), nullptr);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        },
        Qt::QueuedConnection);
}
