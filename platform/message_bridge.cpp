#include "message_bridge.h"

#include "dc.h"
#include "window.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QWidget>

MessageBridge::MessageBridge(TWindow& window, QWidget& widget, QWidget* clientArea)
    : QObject(&widget), Window(&window), Widget(&widget), ClientArea(clientArea)
{
    widget.installEventFilter(this);
    if (clientArea)
        clientArea->installEventFilter(this);
}

bool MessageBridge::Send(unsigned id, std::uintptr_t wParam)
{
    TMessage message{id, wParam};
    return Window->Receive(message);
}

bool MessageBridge::eventFilter(QObject* watched, QEvent* event)
{
    if (!Window)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        if (watched != ClientArea)
            return false;
        // The platform's own answer to WM_PAINT is the window's paint hook.
        if (!Send(WM_PAINT)) {
            const QRect area = static_cast<QPaintEvent*>(event)->rect();
            Window->PaintClientArea({area.left(), area.top(), area.right() + 1, area.bottom() + 1});
        }
        return true;
    case QEvent::KeyPress:
        return Send(WM_KEYDOWN, static_cast<std::uintptr_t>(static_cast<QKeyEvent*>(event)->key()));
    case QEvent::Resize:
        return watched == Widget && Send(WM_SIZE);
    case QEvent::Close:
        if (watched != Widget)
            return false;
        // The window object may be released in here: nothing of it is
        // touched afterwards.
        Window->CloseByUser();
        return true;
    default:
        return false;
    }
}
