#include "average_char_width.h"
#include "mdi_child.h"
#include "mdi_client.h"
#include "program_module.h"
#include "program_windows.h"
#include "resource_ids.h"
#include "sizes/sizes.h"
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
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QTest>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

// The window's two lines for a report.
std::string ProgressLine(int progress)
{
    return "   Avanzamento: " + std::to_string(progress);
}

std::string IntervalLine(std::uint64_t first, std::uint64_t last)
{
    return "Intervallo: " + std::to_string(first) + "  -  " + std::to_string(last);
}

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

    void ExpectLines(QMdiSubWindow* child, const std::string& first, const std::string& second)
    {
        const auto texts = paintedTexts(child);
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts[0].text.toStdString(), first);
        EXPECT_EQ(texts[1].text.toStdString(), second);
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
    Frame().ReportProgress(IntervalSize + 1, 2 * IntervalSize, 5 * PageSize);
    Settle();

    QMdiSubWindow* reopened = Open();
    ASSERT_NE(reopened, nullptr);
    ExpectLines(reopened, ProgressLine(5 * PageSize), IntervalLine(IntervalSize + 1, 2 * IntervalSize));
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

// Like every window of the program, it shows the program's icon; its
// system menu is a Windows MDI child's, in Italian, each access letter once.
TEST_F(ProgressWindow, CarriesTheProgramIconAndAnItalianSystemMenu)
{
    QMdiSubWindow* child = Open();
    ASSERT_NE(child, nullptr);
    const QImage program = QPixmap(ProgramModule.FindIcon(IDI_ZORLANDA)->Image).toImage();
    EXPECT_EQ(child->windowIcon().pixmap(32, 32).toImage().convertToFormat(program.format()), program);

    QStringList items;
    QString letters;
    for (const QAction* item : child->systemMenu()->actions()) {
        items.append(item->text());
        if (item->isSeparator())
            continue;
        const QChar letter = item->text().at(item->text().indexOf(u'&') + 1).toLower();
        EXPECT_FALSE(letters.contains(letter)) << item->text().toStdString();
        letters += letter;
    }
    EXPECT_EQ(items, (QStringList{"&Ripristina", "&Sposta", "Ri&dimensiona", "Riduci a &icona", "I&ngrandisci", "",
                                  "&Chiudi\tCtrl+F4", "Succ&essiva\tCtrl+F6"}));
}

// Two child windows, the progress window active, and the keyboard's focus
// in the frame.
class ChildKeys : public ProgressWindow {
protected:
    void SetUp() override
    {
        ProgressWindow::SetUp();
        Child = Open();
        ASSERT_TRUE(Child);
        Other = new TMDIChild(Frame().GetClientWindow(), "Altra");
        Other->Create();
        Client().setActiveSubWindow(Child);
        MainWindow().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&MainWindow()));
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::activePopupWidget();
        QTest::keyClick(target ? target : QApplication::focusWidget(), key, modifiers);
        Settle();
    }

    QPointer<QMdiSubWindow> Child;
    TMDIChild* Other = nullptr;
};

// Alt+- opens the active child's system menu, and its access letters
// choose.
TEST_F(ChildKeys, SystemMenuFromTheKeyboard)
{
    const struct {
        Qt::Key letter;
        const char* item;
        bool maximized, minimized, otherActive;
    } steps[] = {
        {Qt::Key_N, "Ingrandisci", true, false, false},
        {Qt::Key_R, "Ripristina", false, false, false},
        {Qt::Key_I, "Riduci a icona", false, true, false},
        {Qt::Key_R, "Ripristina", false, false, false},
        {Qt::Key_E, "Successiva", false, false, true},
        {Qt::Key_E, "Successiva", false, false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.item);
        Press(Qt::Key_Minus, Qt::AltModifier);
        ASSERT_EQ(QApplication::activePopupWidget(), Client().activeSubWindow()->systemMenu());
        Press(step.letter);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(Child->isMaximized(), step.maximized);
        EXPECT_EQ(Child->isMinimized(), step.minimized);
        EXPECT_EQ(Client().activeSubWindow(), step.otherActive ? Other->GetWidget() : Child.data());
    }
    Press(Qt::Key_Minus, Qt::AltModifier);
    Press(Qt::Key_C);
    EXPECT_FALSE(Child);
    EXPECT_EQ(Frame().GetClientWindow().GetChildren(), std::vector<TWindow*>{Other});
}

// F10 takes the frame's menu bar; Ctrl+W, a closing key elsewhere, is no
// key of this system.
TEST_F(ChildKeys, F10TakesTheMenuBarAndCtrlWDoesNothing)
{
    Press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(Child);
    EXPECT_EQ(Client().activeSubWindow(), Child.data());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    Press(Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), MainWindow().menuBar()->actions().front()->menu());
    Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(Child);
}

TEST_F(ProgressWindow, DrawsTheLatestReportInTwoLines)
{
    struct Report {
        numero start, end, progress;
        std::string first;
        std::string second;
    };
    const int lastPage = IntervalSize - PageSize;
    const Report reports[] = {
        {0, IntervalSize, PageSize, ProgressLine(PageSize), IntervalLine(0, IntervalSize)},
        {IntervalSize + 1, 2 * IntervalSize, 0, ProgressLine(0), IntervalLine(IntervalSize + 1, 2 * IntervalSize)},
        // Numbers past one limb: the low one written with its leading zeros.
        {numero(12, 34), numero(21, 5), lastPage, ProgressLine(lastPage), "Intervallo: 1200000034  -  2100000005"},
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
                Frame().ReportProgress(w * IntervalSize + 1, (w + 1) * IntervalSize,
                                       page % (IntervalSize / PageSize) * PageSize);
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
