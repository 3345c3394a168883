#pragma once

#include "window.h"

struct TModule;

// A top-level window with a menu and an icon from a module's resources.
class TFrameWindow : public TWindow {
public:
    // Without a module the window uses the application's.
    TFrameWindow(TWindow* parent, const char* title, const TModule* module = nullptr);

    // Records the menu resource; it is loaded when the window is created.
    void AssignMenu(int menuId);
    // Takes the icon group `iconId` of `module` as the window's icon.
    void SetIcon(const TModule* module, int iconId);

    void EvSize(TMessage& message) { DefaultProcessing(message); }

protected:
    QWidget* MakeWidget(QWidget* parentWidget) override;
    void SetupWindow() override;

private:
    void ApplyIcon();

    const TModule* Module;
    int MenuId = 0;
    const TModule* IconModule = nullptr;
    int IconId = 0;
};
