#pragma once

class QMessageBox;

// Gives a box the look of the system's plain message box: the text as it
// breaks it, the caption (without one, the application's name) and a single
// OK button.
void SetUpMessageBox(QMessageBox& box, const char* text, const char* caption);
