#pragma once

class QMessageBox;

// Gives a message box the program's look: the text as plain text, broken
// only at its line feeds and set at the box's margin with no room for an
// icon, one OK button without an icon, and as title the caption or, without
// one, the application's name.
void SetUpMessageBox(QMessageBox& box, const char* text, const char* caption);
