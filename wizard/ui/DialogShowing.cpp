#include "wizard/ui/DialogShowing.h"

#include <QDialog>
#include <QPushButton>

namespace tabulor {

void BeginShowing(QDialog& dialog, QPushButton* main, QWidget* working)
{
    // A button focused on the last showing took the default role for as long as it had the focus;
    // handing the role back here and starting the focus away from it makes Enter the main action
    // again. Other buttons stay auto-default, so Enter on a button the user tabbed to presses it.
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        b->setDefault(b == main);
    // On a hidden dialog this chooses the control that gets the focus when the dialog is shown.
    working->setFocus(Qt::OtherFocusReason);
}

}  // namespace tabulor
