#pragma once

#include "response_table.h"
#include "window_messages.h"

#include <cstdint>
#include <string>
#include <vector>

class MessageBridge;
class QWidget;
class TDC;
struct TRect;

// Creation attributes the system reads when it makes the on-screen window.
struct TWindowAttr {
    std::uint32_t Style = 0;
    std::uint32_t ExStyle = 0;
};

// A window object: owns its child window objects, answers messages through
// its message table (its own first, then its base's, then the platform's
// default processing) and has an on-screen window between Create and
// Destroy.
class TWindow {
public:
    TWindow(TWindow* parent, const char* title);
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    TWindowAttr Attr;

    void Create();
    void Show();
    // Destroys the on-screen window, children first. The parent hears of it
    // (WM_PARENTNOTIFY, WM_DESTROY) while this window still has its handle.
    void Destroy();
    // Destroys the window when CanClose allows it.
    void CloseWindow();
    virtual bool CanClose();
    // Marks the whole client area for repainting, background included.
    void Invalidate();

    // Raises the modal message box owned by this window: the text, one OK
    // button, and without a caption the application's name as its title.
    void MessageBox(const char* text, const char* caption = nullptr);

    HWND GetHandle() const { return Handle; }
    TWindow* GetParent() const { return Parent; }
    // Moves the window object among the children of another parent, which
    // then owns it.
    void SetParent(TWindow* parent);
    const std::vector<TWindow*>& GetChildren() const { return Children; }
    // The widget behind the on-screen window; null while there is none.
    QWidget* GetWidget() const { return Widget; }

    // Searches the tables; false when the message is left to the platform.
    bool Receive(TMessage& message);
    void DefaultProcessing(TMessage& message) { message.Defaulted = true; }

    static const TResponseTable Table;
    virtual const TResponseTable& Responses() const { return Table; }

protected:
    virtual QWidget* MakeWidget(QWidget* parentWidget) = 0;
    // Work once the widget exists, such as creating child windows.
    virtual void SetupWindow() {}
    // The widget painted through Paint, if any.
    virtual QWidget* ClientArea() const { return nullptr; }
    virtual void Paint(TDC& dc, bool erase, TRect& rect);
    // The user (close box, keyboard) asks the window to close.
    virtual void CloseByUser() { CloseWindow(); }

private:
    friend class MessageBridge;
    void PaintClientArea(const TRect& rect);
    void ReleaseWidget();

    TWindow* Parent;
    std::string Title;
    std::vector<TWindow*> Children;
    QWidget* Widget = nullptr;
    MessageBridge* Bridge = nullptr;
    HWND Handle{};
};
