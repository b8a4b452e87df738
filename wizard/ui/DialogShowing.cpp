#include "wizard/ui/DialogShowing.h"

#include <QDialog>
#include <QPushButton>

namespace tabulor {

void BeginShowing(QDialog& dialog, QPushButton* main, QWidget* working)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        b->setAutoDefault(b == main);
    main->setDefault(true);
    // On a hidden dialog this chooses the control that gets the focus when the dialog is shown.
    working->setFocus(Qt::OtherFocusReason);
}

}  // namespace tabulor
