#include "mdi_client.h"

#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>

TMDIClient::TMDIClient() : TWindow(nullptr, nullptr) {}

QWidget* TMDIClient::MakeWidget(QWidget* parentWidget)
{
    auto* area = new QMdiArea(parentWidget);
    // The system's MDI keys, taken before the windows see them: Ctrl+F6
    // moves to the next child window, Ctrl+F4 closes the active one, Alt+-
    // opens its system menu.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6), area, area, &QMdiArea::activateNextSubWindow);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), area, area, &QMdiArea::closeActiveSubWindow);
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Minus), area, [area] {
        if (QMdiSubWindow* child = area->activeSubWindow())
            child->showSystemMenu();
    });
    return area;
}
