#include "frame_window.h"

#include "application.h"
#include "module.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QShortcut>

namespace {

void buildMenu(QMenuBar& bar, const TMenuResource& menu, TWindow& window)
{
    for (const TMenuPopup& popup : menu.Popups) {
        QMenu* items = bar.addMenu(QString::fromLatin1(popup.Text));
        for (const TMenuItem& item : popup.Items) {
            if (!item.Text) {
                items->addSeparator();
                continue;
            }
            QAction* action = items->addAction(QString::fromLatin1(item.Text));
            action->setData(item.Command);
            QObject::connect(action, &QAction::triggered, action, [&window, command = item.Command] {
                TMessage message{WM_COMMAND, static_cast<std::uintptr_t>(command)};
                window.Receive(message);
            });
        }
    }
}

}  // namespace

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, const TModule* module)
    : TWindow(parent, title), Module(module)
{
}

void TFrameWindow::AssignMenu(int menuId)
{
    MenuId = menuId;
}

void TFrameWindow::SetIcon(const TModule* module, int iconId)
{
    IconModule = module;
    IconId = iconId;
    if (GetWidget())
        ApplyIcon();
}

void TFrameWindow::ApplyIcon()
{
    if (const TIconResource* icon = IconModule ? IconModule->FindIcon(IconId) : nullptr)
        GetWidget()->setWindowIcon(QPixmap(icon->Image));
}

QWidget* TFrameWindow::MakeWidget(QWidget* parentWidget)
{
    auto* frame = new QMainWindow(parentWidget);
    // The platform's default size for a new frame window.
    frame->resize(800, 600);
    return frame;
}

void TFrameWindow::SetupWindow()
{
    const TApplication* application = GetApplicationObject();
    const TModule* module = Module ? Module : application ? application->GetModule() : nullptr;
    if (const TMenuResource* menu = module ? module->FindMenu(MenuId) : nullptr) {
        QMenuBar* bar = static_cast<QMainWindow*>(GetWidget())->menuBar();
        buildMenu(*bar, *menu, *this);
        // F10 takes the menu bar, at its first menu.
        new QShortcut(QKeySequence(Qt::Key_F10), GetWidget(),
                      [bar] { bar->setActiveAction(bar->actions().value(0)); });
    }
    ApplyIcon();
}
