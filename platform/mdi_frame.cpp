#include "mdi_frame.h"

#include "mdi_client.h"

#include <QMainWindow>

TMDIFrame::TMDIFrame(const char* title, int menuId, TMDIClient& client, const TModule* module)
    : TFrameWindow(nullptr, title, module), ClientWindow(client)
{
    AssignMenu(menuId);
    ClientWindow.SetParent(this);
}

void TMDIFrame::SetupWindow()
{
    TFrameWindow::SetupWindow();
    ClientWindow.Create();
    static_cast<QMainWindow*>(GetWidget())->setCentralWidget(ClientWindow.GetWidget());
}
