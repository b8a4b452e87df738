#pragma once
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace tabulor {

class IWizardHost;
struct TSeparatorDialogState;
struct TSeparatorChoice;

// "Columns separators": bound to the dialog's state; Continue checks the choice and closes with
// the delimiter code, Back and closing the window give -2.
class TSeparatorDialogUi : public QDialog {
    Q_OBJECT
public:
    TSeparatorDialogUi(QWidget* parent, IWizardHost& host);
    int Run(TSeparatorDialogState& state, TSeparatorChoice& choice, bool autoContinue);

private:
    void PullControls();
    void PushControls();
    void Continue();
    QButtonGroup* group_;
    QLineEdit* custom_;
    QSpinBox* width_;
    QCheckBox* removeMultiple_;
    QPushButton* continue_;
    QTimer* timer_;
    IWizardHost& host_;
    TSeparatorDialogState* state_ = nullptr;
    TSeparatorChoice* choice_ = nullptr;
};

}  // namespace tabulor
