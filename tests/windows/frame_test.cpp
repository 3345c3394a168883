#include "about_text.h"
#include "mdi_client.h"
#include "program_windows.h"
#include "resource_ids.h"
#include "text_recorder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QTimer>

#include <cmath>
#include <set>

namespace {

using FrameStartUp = ProgramWindows;

TEST_F(FrameStartUp, ShowsTheCaptionTheMenuAndTheIconAndNothingElse)
{
    EXPECT_TRUE(MainWindow().isVisible());
    EXPECT_EQ(MainWindow().windowTitle(), "GENERATORE ZORLANDA");

    struct Item {
        const char* text;  // null: separator
        int command;
    };
    struct Popup {
        const char* text;
        std::vector<Item> items;
    };
    const std::vector<Popup> expected = {
        {"&File",
         {{"NuovoIntervallo1", 101},
          {"NuovoIntervallo2", 104},
          {"NuovoIntervallo3", 105},
          {"Visualizza &Avanzamento", 106},
          {"&Esci", 103}}},
        {"&Help", {{"&Aiuto Numeri Primi", 201}, {nullptr, 0}, {"&About", 202}}},
    };
    const QList<QAction*> popups = MainWindow().menuBar()->actions();
    ASSERT_EQ(popups.size(), static_cast<int>(expected.size()));
    for (std::size_t p = 0; p < expected.size(); ++p) {
        SCOPED_TRACE(expected[p].text);
        EXPECT_EQ(popups[p]->text(), expected[p].text);
        const QList<QAction*> items = popups[p]->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<int>(expected[p].items.size()));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item& want = expected[p].items[static_cast<std::size_t>(i)];
            if (!want.text) {
                EXPECT_TRUE(items[i]->isSeparator());
                continue;
            }
            EXPECT_EQ(items[i]->text(), want.text);
            EXPECT_EQ(items[i]->data().toInt(), want.command);
            EXPECT_TRUE(items[i]->isEnabled());
            EXPECT_FALSE(items[i]->isCheckable());
            EXPECT_TRUE(items[i]->shortcut().isEmpty());
        }
    }

    const QIcon icon = MainWindow().windowIcon();
    ASSERT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    const QImage image = icon.pixmap(32, 32).toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 1u);
    EXPECT_LE(colours.size(), 16u);

    EXPECT_TRUE(Client().subWindowList().isEmpty());
    EXPECT_EQ(Frame().GetProgress(), 0);
    EXPECT_EQ(Frame().GetIntervalStart(), 0);
    EXPECT_EQ(Frame().GetIntervalEnd(), 0);
}

// What a message box showed, read while it was up.
struct ShownBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    QStringList buttons;
    bool buttonIcon = false;
    QStringList lines;
    int textLeft = -1;
    int buttonsLeft = -2;
    Qt::WindowFlags flags;
};

// The lines of a label's text as drawn, each at the place of the line it is
// drawn on, with an empty one where nothing is drawn.
QStringList laidOutLines(QLabel& label)
{
    TextRecorder recorder(label.size());
    label.render(&recorder);
    QStringList lines;
    if (recorder.Texts().isEmpty())
        return lines;
    const double top = recorder.Texts().front().origin.y();
    const double lineSpacing = QFontMetricsF(label.font()).lineSpacing();
    for (const TextRecorder::Text& drawn : recorder.Texts()) {
        const auto line = static_cast<qsizetype>(std::lround((drawn.origin.y() - top) / lineSpacing));
        if (lines.size() <= line)
            lines.resize(line + 1);
        lines[line] += drawn.text;
    }
    return lines;
}

ShownBox readAndClose()
{
    ShownBox shown;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return shown;
    shown.seen = true;
    shown.title = box->windowTitle();
    shown.text = box->text();
    shown.icon = box->icon();
    shown.flags = box->windowFlags();
    for (QAbstractButton* button : box->buttons()) {
        shown.buttons.append(button->text());
        shown.buttonIcon |= !button->icon().isNull();
    }
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->text() == shown.text) {
            shown.lines = laidOutLines(*label);
            shown.textLeft = label->mapTo(box, QPoint(0, 0)).x();
        }
    shown.buttonsLeft = box->findChild<QDialogButtonBox*>()->mapTo(box, QPoint(0, 0)).x();
    box->button(QMessageBox::Ok)->click();
    return shown;
}

// Desktop themes give the buttons of dialogs icons; the offscreen platform
// does not.
class ButtonsWithIcons : public QProxyStyle {
public:
    ButtonsWithIcons() : QProxyStyle(QApplication::style()->name()) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        return hint == SH_DialogButtonBox_ButtonsHaveIcons || QProxyStyle::styleHint(hint, option, widget, data);
    }
};

class MessageBoxes : public ProgramWindows {
protected:
    void SetUp() override
    {
        QApplication::setStyle(new ButtonsWithIcons);
        ProgramWindows::SetUp();
    }
    void TearDown() override
    {
        ProgramWindows::TearDown();
        QApplication::setStyle(style);
    }

private:
    const QString style = QApplication::style()->name();
};

// Plain boxes: an empty title, the text as its line feeds break it, at the
// margin where no icon stands, and one OK button.
TEST_F(MessageBoxes, HelpAndAboutShowTheirTextAsWrittenAndOneOkButton)
{
    const QString help = QStringLiteral(
        "Questo programma calcola i quinzoli facendo uso\n"
        "del crivello di Eratostene. In pratica ripete ciclicamente le seguenti operazioni: \n"
        "\n"
        "1) crea una pagina di numeri consecutivi di 1000 elementi\n"
        "2) selezionando uno ad uno i numeri primi gia' calcolati elimina tutti quelli\n"
        "   della pagina che sono divisibili per quello scelto.\n"
        "3) aggiunge i quinzoli rimasti a quelli gia' calcolati.");
    const struct {
        int command;
        QString text;
    } boxes[] = {{CM_AIUTO, help}, {CM_ABOUT, QString::fromUtf8(AboutText)}};
    // The about box names the version the program is built from.
    EXPECT_TRUE(QString::fromUtf8(AboutText).startsWith("Generatore Zorlanda " PROGRAM_VERSION "\n"));
    for (const auto& expected : boxes) {
        SCOPED_TRACE(expected.command);
        ShownBox shown;
        QTimer::singleShot(0, [&] { shown = readAndClose(); });
        Choose(expected.command);
        ASSERT_TRUE(shown.seen);
        // Blank, but not empty: an empty one shows the program file's name.
        EXPECT_EQ(shown.title, " ");
        EXPECT_EQ(shown.text, expected.text);
        EXPECT_EQ(shown.lines, expected.text.split('\n'));
        EXPECT_EQ(shown.icon, QMessageBox::NoIcon);
        EXPECT_EQ(shown.textLeft, shown.buttonsLeft);
        EXPECT_EQ(shown.buttons, QStringList{"OK"});
        EXPECT_FALSE(shown.buttonIcon);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(MainWindow().isVisible());
}

// A long text without line feeds of its own is broken at spaces into lines
// of at most about 60 characters; a word longer than that keeps a line to
// itself. The box's size is fixed: its title bar has only a close button.
// The texts are written out, figures included: where a line breaks depends
// on every letter.
TEST_F(MessageBoxes, LongTextsAreBrokenAtSpaces)
{
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"Errore: impossibile avviare un nuovo intervallo; il sistema.",
         {"Errore: impossibile avviare un nuovo intervallo; il sistema."}},
        {"Errore: impossibile avviare un nuovo intervallo; il sistema. Basta.",
         {"Errore: impossibile avviare un nuovo intervallo; il sistema.", "Basta."}},
        {"Errore: impossibile scrivere Zorlanda3000001.txt (Spazio esaurito sul device); l'intervallo "
         "3000001  -  4000000 verrà rifatto da una prossima esecuzione.",
         {"Errore: impossibile scrivere Zorlanda3000001.txt (Spazio",
          "esaurito sul device); l'intervallo 3000001  -  4000000 verrà",
          "rifatto da una prossima esecuzione."}},
        {"impossibile aprire /srv/calcoli/zorlanda/cartella-condivisa-di-tutte-le-macchine/ultimo.txt "
         "(È una directory)",
         {"impossibile aprire",
          "/srv/calcoli/zorlanda/cartella-condivisa-di-tutte-le-macchine/ultimo.txt",
          "(È una directory)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ShownBox shown;
        QTimer::singleShot(0, [&] { shown = readAndClose(); });
        Frame().MessageBox(c.text);
        ASSERT_TRUE(shown.seen);
        EXPECT_EQ(shown.lines, c.lines);
        EXPECT_EQ(shown.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                 Qt::WindowContextHelpButtonHint),
                  Qt::WindowFlags());
        EXPECT_TRUE(shown.flags.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint));
    }
}

class FrameClosing : public ProgramWindows, public ::testing::WithParamInterface<bool> {};

// Both ways of closing the frame take its windows off the screen, children
// included, without a question.
TEST_P(FrameClosing, DestroysTheFrameWithItsChildren)
{
    Choose(CM_VISUALIZZAAVANZAMENTO);
    Settle();
    ASSERT_EQ(ProgressWindows().size(), 1);
    if (GetParam())
        MainWindow().close();
    else
        Choose(CM_ESCI);
    EXPECT_EQ(Frame().GetHandle(), HWND{});
    EXPECT_EQ(Frame().GetWidget(), nullptr);
    EXPECT_EQ(Frame().GetClientWindow().GetHandle(), HWND{});
    // A late report finds nothing to repaint.
    Frame().ReportProgress(1, 2, 3);
    Settle();
}

INSTANTIATE_TEST_SUITE_P(EsciAndCloseBox, FrameClosing, ::testing::Bool());

}  // namespace
