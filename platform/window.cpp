#include "window.h"

#include "application.h"
#include "dc.h"
#include "frame_window.h"
#include "message_box.h"
#include "message_bridge.h"
#include "window_registry.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPainter>
#include <QWidget>

#include <algorithm>

const TResponseTable TWindow::Table{nullptr, {}};

TWindow::TWindow(TWindow* parent, const char* title) : Parent(parent), Title(title ? title : "")
{
    if (Parent)
        Parent->Children.push_back(this);
}

// Nobody hears of a window that goes with its object: its derived parts,
// and perhaps its parent's, are gone already.
TWindow::~TWindow()
{
    while (!Children.empty())
        delete Children.back();
    ReleaseWidget();
    if (Parent)
        std::erase(Parent->Children, this);
}

void TWindow::SetParent(TWindow* parent)
{
    if (Parent)
        std::erase(Parent->Children, this);
    Parent = parent;
    if (Parent)
        Parent->Children.push_back(this);
}

void TWindow::Create()
{
    if (Widget)
        return;
    Widget = MakeWidget(Parent ? Parent->Widget : nullptr);
    Widget->setWindowTitle(QString::fromLatin1(Title.c_str()));
    Handle = RegisterWindow(*this);
    Bridge = new MessageBridge(*this, *Widget, ClientArea());
    SetupWindow();
}

void TWindow::Show()
{
    if (Widget)
        Widget->show();
}

void TWindow::Destroy()
{
    if (!Widget)
        return;
    for (TWindow* child : Children)
        child->Destroy();
    if (Parent) {
        TMessage notify{WM_PARENTNOTIFY, WM_DESTROY, static_cast<std::intptr_t>(Handle)};
        Parent->Receive(notify);
    }
    ReleaseWidget();
    const TApplication* application = GetApplicationObject();
    if (application && application->GetMainWindow() == this)
        QCoreApplication::exit(0);
}

void TWindow::ReleaseWidget()
{
    if (!Widget)
        return;
    UnregisterWindow(Handle);
    Handle = HWND{};
    Bridge->Detach();
    Bridge = nullptr;
    // Off the screen at once, deleted once control is back in the event
    // loop: the widget may be handling an event right now.
    Widget->hide();
    Widget->deleteLater();
    Widget = nullptr;
}

void TWindow::CloseWindow()
{
    if (CanClose())
        Destroy();
}

bool TWindow::CanClose()
{
    return std::ranges::all_of(Children, [](TWindow* child) { return child->CanClose(); });
}

void TWindow::Invalidate()
{
    if (QWidget* area = ClientArea())
        area->update();
}

void TWindow::MessageBox(const char* text, const char* caption)
{
    QMessageBox box(Widget);
    SetUpMessageBox(box, text, caption);
    box.exec();
}

bool TWindow::Receive(TMessage& message)
{
    for (const TResponseTable* table = &Responses(); table; table = table->Base)
        for (const TResponseEntry& entry : table->Entries)
            if (entry.Matches(message)) {
                entry.Answer(*this, message);
                return !message.Defaulted;
            }
    DefaultProcessing(message);
    return false;
}

void TWindow::Paint(TDC&, bool, TRect&) {}

void TWindow::PaintClientArea(const TRect& rect)
{
    QPainter painter(ClientArea());
    TDC dc(painter);
    TRect repaint = rect;
    Paint(dc, true, repaint);
}
