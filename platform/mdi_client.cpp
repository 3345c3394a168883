#include "mdi_client.h"

#include <QKeySequence>
#include <QMdiArea>
#include <QShortcut>

TMDIClient::TMDIClient() : TWindow(nullptr, nullptr) {}

QWidget* TMDIClient::MakeWidget(QWidget* parentWidget)
{
    auto* area = new QMdiArea(parentWidget);
    // The system's MDI keys, taken before the windows see them: Ctrl+F6
    // moves to the next child window, Ctrl+F4 closes the active one. Each
    // child's system menu has the toolkit's own keys for closing, Ctrl+F4
    // among them only where the keyboard follows the Windows conventions.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6), area, area, &QMdiArea::activateNextSubWindow);
    const QKeySequence close(Qt::CTRL | Qt::Key_F4);
    if (!QKeySequence::keyBindings(QKeySequence::Close).contains(close))
        new QShortcut(close, area, area, &QMdiArea::closeActiveSubWindow);
    return area;
}
