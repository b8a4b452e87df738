#pragma once

class QDialog;
class QPushButton;
class QWidget;

namespace tabulor {

// Called before every showing of a dialog that the window keeps and shows again. `main` is the
// dialog's default button: Enter presses it unless the user has tabbed to another button (a
// button clicked on one showing would otherwise keep the focus and the default frame into the
// next). The focus starts on `working`, the control the user works in.
void BeginShowing(QDialog& dialog, QPushButton* main, QWidget* working);

}  // namespace tabulor
