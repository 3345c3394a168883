#pragma once

class QMessageBox;

// Gives a message box the program's look: the text as plain text, broken
// at its own line feeds or, without any, at spaces into lines of about 60
// characters, and set at the box's margin with no room for an icon; one OK
// button without an icon; as title the caption or, without one, the
// application's name; in the title bar only the close button.
void SetUpMessageBox(QMessageBox& box, const char* text, const char* caption);
