#include "mdi_child.h"

#include "mdi_client.h"

#include <QAbstractScrollArea>
#include <QMdiArea>
#include <QMdiSubWindow>

TMDIChild::TMDIChild(TMDIClient& parent, const char* title) : TFrameWindow(&parent, title)
{
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
    Attr.ExStyle = WS_EX_MDICHILD;
}

QWidget* TMDIChild::MakeWidget(QWidget* parentWidget)
{
    auto* area = new QAbstractScrollArea;
    // The scroll bars are there when the style asks for them; nothing
    // scrolls.
    area->setVerticalScrollBarPolicy((Attr.Style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy((Attr.Style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area->setFrameStyle((Attr.ExStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);

    auto* child = new QMdiSubWindow;
    child->setWidget(area);
    static_cast<QMdiArea*>(parentWidget)->addSubWindow(child);
    // The platform's default size for a new MDI child.
    child->resize(440, 200);
    if (Attr.Style & WS_VISIBLE)
        child->show();
    return child;
}

QWidget* TMDIChild::ClientArea() const
{
    const auto* child = static_cast<QMdiSubWindow*>(GetWidget());
    return child ? static_cast<QAbstractScrollArea*>(child->widget())->viewport() : nullptr;
}

void TMDIChild::CloseByUser()
{
    CloseWindow();
    if (!GetWidget())
        delete this;
}
