#include "average_char_width.h"
#include "mdi_child.h"
#include "mdi_client.h"
#include "program_module.h"
#include "program_windows.h"
#include "resource_ids.h"
#include "text_recorder.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

QWidget* clientAreaOf(QMdiSubWindow* child)
{
    return qobject_cast<QAbstractScrollArea*>(child->widget())->viewport();
}

// The texts the progress window's paint draws.
QVector<TextRecorder::Text> paintedTexts(QMdiSubWindow* child)
{
    QWidget* area = clientAreaOf(child);
    TextRecorder recorder(area->size());
    area->render(&recorder);
    return recorder.Texts();
}

class ProgressWindow : public ProgramWindows {
protected:
    QMdiSubWindow* Open()
    {
        Choose(CM_VISUALIZZAAVANZAMENTO);
        Settle();
        const auto shown = ProgressWindows();
        return shown.size() == 1 ? shown.front() : nullptr;
    }

    void ExpectLines(QMdiSubWindow* child, const char* first, const char* second)
    {
        const auto texts = paintedTexts(child);
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts[0].text, first);
        EXPECT_EQ(texts[1].text, second);
    }
};

TEST_F(ProgressWindow, OpensOneActiveWindowTitledAvanzamento)
{
    QMdiSubWindow* child = Open();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->windowTitle(), "Avanzamento");
    EXPECT_EQ(Client().activeSubWindow(), child);
    auto* area = qobject_cast<QAbstractScrollArea*>(child->widget());
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(area->frameShadow(), QFrame::Sunken);
}

TEST_F(ProgressWindow, OpeningAgainReplacesTheOpenWindow)
{
    QPointer<QMdiSubWindow> first = Open();
    ASSERT_TRUE(first);
    QMdiSubWindow* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(Client().subWindowList(), QList<QMdiSubWindow*>{second});
    EXPECT_EQ(Client().activeSubWindow(), second);
    EXPECT_EQ(Frame().GetClientWindow().GetChildren().size(), 1u);
}

// The client forgets the window when it is destroyed: reports afterwards
// reach nothing, and the next opening closes nothing.
TEST_F(ProgressWindow, ClosedByTheUserIsForgotten)
{
    QPointer<QMdiSubWindow> child = Open();
    ASSERT_TRUE(child);
    child->close();
    Settle();
    EXPECT_FALSE(child);
    EXPECT_TRUE(Frame().GetClientWindow().GetChildren().empty());
    Frame().ReportProgress(1000001, 2000000, 5000);
    Settle();

    QMdiSubWindow* reopened = Open();
    ASSERT_NE(reopened, nullptr);
    ExpectLines(reopened, "   Avanzamento: 5000", "Intervallo: 1000001  -  2000000");
}

// The system's MDI keys: Ctrl+F6 moves to the next child window, Ctrl+F4
// closes the active one, and the client forgets the progress window.
TEST_F(ProgressWindow, MovedToAndClosedFromTheKeyboard)
{
    QPointer<QMdiSubWindow> child = Open();
    ASSERT_TRUE(child);
    auto* other = new TMDIChild(Frame().GetClientWindow(), "Altra");
    other->Create();
    Client().setActiveSubWindow(child);
    MainWindow().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&MainWindow()));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(Client().activeSubWindow(), other->GetWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(Client().activeSubWindow(), child);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    Settle();
    EXPECT_FALSE(child);
    EXPECT_EQ(Frame().GetClientWindow().GetChildren(), std::vector<TWindow*>{other});
    Frame().ReportProgress(1, 2, 3);
    Settle();
}

// Like every window of the program, it shows the program's icon, and the
// toolkit's own texts in it are Italian.
TEST_F(ProgressWindow, CarriesTheProgramIconAndAnItalianSystemMenu)
{
    QMdiSubWindow* child = Open();
    ASSERT_NE(child, nullptr);
    const QImage program = QPixmap(ProgramModule.FindIcon(IDI_ZORLANDA)->Image).toImage();
    EXPECT_EQ(child->windowIcon().pixmap(32, 32).toImage().convertToFormat(program.format()), program);

    QStringList items;
    for (const QAction* item : child->systemMenu()->actions())
        items.append(item->text());
    EXPECT_EQ(items, (QStringList{"&Ripristina", "&Sposta", "Dimen&sione", "Mi&nimizza", "Ma&ssimizza",
                                  "Sempre in &primo piano", "", "&Chiudi"}));
}

TEST_F(ProgressWindow, DrawsTheLatestReportInTwoLines)
{
    struct Report {
        numero start, end, progress;
        const char* first;
        const char* second;
    };
    const Report reports[] = {
        {0, 1000000, 1000, "   Avanzamento: 1000", "Intervallo: 0  -  1000000"},
        {1000001, 2000000, 0, "   Avanzamento: 0", "Intervallo: 1000001  -  2000000"},
        {numero(12, 34), numero(21, 5), 999000, "   Avanzamento: 999000", "Intervallo: 1200000034  -  2100000005"},
    };
    QMdiSubWindow* child = Open();
    ASSERT_NE(child, nullptr);
    ExpectLines(child, "   Avanzamento: 0", "Intervallo: 0  -  0");
    for (const Report& r : reports) {
        SCOPED_TRACE(r.first);
        std::thread([&] { Frame().ReportProgress(r.start, r.end, r.progress); }).join();
        Settle();
        ExpectLines(child, r.first, r.second);
    }
}

TEST_F(ProgressWindow, LinesStandAtTheirPlaceInTheNormalFont)
{
    QMdiSubWindow* child = Open();
    ASSERT_NE(child, nullptr);
    child->resize(120, 90);
    Settle();
    const auto texts = paintedTexts(child);
    ASSERT_EQ(texts.size(), 2);
    const int tops[] = {20, 60};
    for (int line = 0; line < 2; ++line) {
        const QFontMetrics metrics(texts[line].font);
        EXPECT_EQ(texts[line].origin.x(), 20);
        EXPECT_EQ(texts[line].origin.y() - metrics.ascent(), tops[line]);
        EXPECT_NEAR(metrics.height(), 20, 1);
        EXPECT_NEAR(AverageCharWidth(texts[line].font), 8, 0.5);
    }
    // A narrow window cuts the lines off; it does not shorten them.
    EXPECT_EQ(texts[1].text, "Intervallo: 0  -  0");
}

TEST_F(ProgressWindow, ReportsFromWorkersRepaintTheOpenWindowOnly)
{
    Frame().ReportProgress(1, 2, 3);
    Settle();
    QMdiSubWindow* child = Open();
    ASSERT_NE(child, nullptr);
    ExpectLines(child, "   Avanzamento: 3", "Intervallo: 1  -  2");
    PaintCounter counter(clientAreaOf(child));
    std::thread([&] { Frame().ReportProgress(4, 5, 6); }).join();
    Settle();
    EXPECT_GE(counter.paints, 1);
}

// Windows come and go while several threads report as fast as they can;
// under the sanitizers this shows any repaint reaching a window that is gone.
TEST_F(ProgressWindow, SurvivesOpeningAndClosingWhileThreadsReport)
{
    std::atomic<bool> stop = false;
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&, w] {
            for (int page = 0; !stop; ++page)
                Frame().ReportProgress(w * 1000000 + 1, (w + 1) * 1000000, page % 1000 * 1000);
        });
    for (int round = 0; round < 150; ++round) {
        QMdiSubWindow* child = Open();
        ASSERT_NE(child, nullptr);
        if (round % 3 == 0)
            child->close();
        Settle();
    }
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    Settle();
    EXPECT_LE(ProgressWindows().size(), 1);
}

}  // namespace
