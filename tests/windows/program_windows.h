#pragma once

#include "dapp.h"
#include "dmdi_frame.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <memory>
#include <ostream>

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

DMDIFrame& FrameOf(const TApplication& app);
QMainWindow& MainWindowOf(const TApplication& app);
// Chooses the menu item with that command id, as the user would.
void Choose(const TApplication& app, int command);
// Lets the interface thread handle what is pending, paints included.
void Settle();

// The program's windows as start-up leaves them, without the message loop.
class ProgramWindows : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    DMDIFrame& Frame() const { return FrameOf(*App); }
    QMainWindow& MainWindow() const { return MainWindowOf(*App); }
    QMdiArea& Client() const;
    void Choose(int command) const { ::Choose(*App, command); }
    // The progress windows on screen.
    QList<QMdiSubWindow*> ProgressWindows() const;

    std::unique_ptr<DApp> App;
};
