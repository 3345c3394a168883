#include "message_box.h"

#include "application.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

void SetUpMessageBox(QMessageBox& box, const char* text, const char* caption)
{
    const TApplication* application = GetApplicationObject();
    QString title = QString::fromLatin1(caption ? caption : application ? application->GetName() : "");
    // Given no title, the window system would show the program file's name
    // in the title bar; a blank one keeps it empty.
    if (title.isEmpty())
        title = QStringLiteral(" ");
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromLatin1(text));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setIcon(QIcon());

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
