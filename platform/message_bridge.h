#pragma once

#include <QObject>

class QWidget;
class TWindow;

// Turns the Qt events of a window's widgets into the window's messages.
// Owned by the widget, so it outlives a window object released while one of
// its events is being handled; Detach cuts the link when the window goes.
class MessageBridge : public QObject {
public:
    MessageBridge(TWindow& window, QWidget& widget, QWidget* clientArea);
    void Detach() { Window = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Send(unsigned id, std::uintptr_t wParam = 0);

    TWindow* Window;
    QWidget* Widget;
    QWidget* ClientArea;
};
