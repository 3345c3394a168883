#include "mdi_child.h"

#include "mdi_client.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {

// The system menu of an MDI child, with the keys the MDI client answers
// shown after a tab. The toolkit's own actions keep their work and the
// states it gives them (Ripristina only for a window that is not normal,
// and so on); its "stay on top" has no place in an MDI child.
void SetUpSystemMenu(QMdiSubWindow& child)
{
    QMenu* menu = child.systemMenu();
    const QList<QAction*> toolkit = menu->actions();
    enum { Restore, Move, Resize, Minimize, Maximize, StayOnTop, Separator, Close, ToolkitItems };
    // Laid out otherwise, the toolkit's menu is left as it is rather than
    // mislabelled.
    if (toolkit.size() != ToolkitItems)
        return;
    const char* const texts[ToolkitItems] = {
        "&Ripristina", "&Sposta", "Ri&dimensiona", "Riduci a &icona", "I&ngrandisci", nullptr, nullptr,
        "&Chiudi\tCtrl+F4"};
    for (int item = 0; item < ToolkitItems; ++item)
        if (texts[item])
            toolkit[item]->setText(QString::fromUtf8(texts[item]));
    menu->removeAction(toolkit[StayOnTop]);
    // Shown, not taken: the MDI client has Ctrl+F4, and the toolkit's own
    // closing keys, Ctrl+W among them, are not the system's.
    toolkit[Close]->setShortcuts({});
    QAction* next = menu->addAction(QStringLiteral("Succ&essiva\tCtrl+F6"));
    QObject::connect(next, &QAction::triggered, &child, [&child] {
        if (QMdiArea* area = child.mdiArea())
            area->activateNextSubWindow();
    });
}

}  // namespace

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
    SetUpSystemMenu(*child);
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
