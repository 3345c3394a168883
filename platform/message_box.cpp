#include "message_box.h"

#include "application.h"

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
}
