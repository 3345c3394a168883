#include "message_box.h"

#include "application.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>

namespace {

// About as wide as a line of a letter: wider, a text is hard to read.
constexpr qsizetype lineLength = 60;

// A text that breaks its own lines stays as it is; a longer one is broken
// at spaces into lines of at most lineLength characters where its words
// allow.
QString brokenAtSpaces(const QString& text)
{
    if (text.size() <= lineLength || text.contains(u'\n'))
        return text;
    QString broken;
    qsizetype lineStart = 0;
    const QStringList words = text.split(u' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0) {
            const bool fits = broken.size() - lineStart + 1 + words[i].size() <= lineLength;
            broken += fits ? u' ' : u'\n';
            if (!fits)
                lineStart = broken.size();
        }
        broken += words[i];
    }
    return broken;
}

}  // namespace

void SetUpMessageBox(QMessageBox& box, const char* text, const char* caption)
{
    const TApplication* application = GetApplicationObject();
    QString title = QString::fromUtf8(caption ? caption : application ? application->GetName() : "");
    // Given no title, the window system would show the program file's name
    // in the title bar; a blank one keeps it empty.
    if (title.isEmpty())
        title = QStringLiteral(" ");
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(brokenAtSpaces(QString::fromUtf8(text)));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    // Its size is fixed: a close button and nothing more.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The box leaves room for an icon even when it has none: an indent and
    // the spacing after it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        for (int i = grid->count() - 1; i >= 0; --i)
            if (grid->itemAt(i)->spacerItem())
                delete grid->takeAt(i);
        grid->setHorizontalSpacing(0);
    }
    // Qt wraps a text wider than its own limit. As wide as its longest line,
    // the text needs no wrapping.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setMinimumWidth(label->sizeHint().width());
}
