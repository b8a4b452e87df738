/*
 * Runs the modal "Columns separators" dialog over a TSeparatorDialogState it is lent for one Run.
 * Run copies the state into the controls, executes the dialog and then clears the borrowed
 * pointers. Each click on a separator choice, and each Continue, copies the controls back into the
 * state. Continue asks SeparatorContinue to check the choice: on failure the host shows the error
 * and the dialog stays open; on success the choice is written out and the dialog ends with the
 * delimiter code. TMainWindow creates the dialog on first use and reuses it, or passes the call to
 * the headless host.
 */
#include "wizard/ui/SeparatorDialogUi.h"

#include "conversion/TextPreparation.h"
#include "wizard/ui/DialogShowing.h"
#include "wizard/ui/MainWindow.h"
#include "wizard/ui/WheelGuard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

namespace tabulor {

TSeparatorDialogUi::TSeparatorDialogUi(QWidget* parent, IWizardHost& host) : QDialog(parent), host_(host)
{
    // Installs the application-wide wheel guard if it is not there yet, so a wheel passing over
    // the width box or the choices changes nothing.
    GuardPassingWheels();
    setWindowTitle("Columns separators");
    auto* box = new QGroupBox("Select columns separator", this);
    auto* grid = new QGridLayout(box);
    group_ = new QButtonGroup(this);
    const char* items[] = {"Semicolon (;)", "Comma (,)", "Space", "Tabulator", "Custom", "Fix width"};
    for (int i = 0; i < 6; ++i) {
        auto* rb = new QRadioButton(items[i], box);
        group_->addButton(rb, i);
        // Six choices in two columns: ids 0–2 go in grid column 0 and ids 3–5 in column 2. For
        // example, i = 4 (Custom) lands at row 1, column 2, beside the custom field at column 3,
        // and i = 5 (Fix width) lands at row 2, beside the width box.
        grid->addWidget(rb, i % 3, (i / 3) * 2);
    }
    custom_ = new QLineEdit(box);
    custom_->setMaxLength(1);
    custom_->setMaximumWidth(48);
    width_ = new QSpinBox(box);
    // The spin box accepts any int, so no width is clamped before PullControls hands it to the
    // state.
    width_->setRange(INT_MIN, INT_MAX);
    width_->setMinimumWidth(90);
    grid->addWidget(custom_, 1, 3);
    grid->addWidget(width_, 2, 3);
    removeMultiple_ = new QCheckBox("Handle multi-spacebar as one only", this);
    auto* back = new QPushButton("Back", this);
    // Enter is always Continue here: the focus rests on the separator choices, never meant for Back.
    back->setAutoDefault(false);
    continue_ = new QPushButton("Continue", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(back);
    buttons->addWidget(continue_);
    auto* l = new QVBoxLayout(this);
    l->addWidget(box);
    l->addWidget(removeMultiple_);
    l->addLayout(buttons);
    setFixedSize(sizeHint());

    // With autoContinue, this single-shot timer presses Continue once, 100 ms after Run starts.
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { Continue(); });
    // The choice is pulled first so that RemoveMultipleEnabled judges the newly clicked separator.
    connect(group_, &QButtonGroup::idClicked, this, [this](int) {
        PullControls();
        removeMultiple_->setEnabled(state_ && state_->RemoveMultipleEnabled());
    });
    connect(back, &QPushButton::clicked, this, [this] { done(-2); });
    connect(continue_, &QPushButton::clicked, this, [this] { Continue(); });
}

void TSeparatorDialogUi::PullControls()
{
    if (!state_)
        return;
    // checkedId is -1 while no button is checked.
    state_->itemIndex = group_->checkedId();
    state_->customText = custom_->text().toStdString();
    state_->fixedWidth = width_->value();
    state_->removeMultiple = removeMultiple_->isChecked();
}

void TSeparatorDialogUi::PushControls()
{
    // The button is looked up before clearing. An itemIndex outside 0–5 gives null, which leaves
    // every choice unchecked.
    QAbstractButton* b = group_->button(state_->itemIndex);
    // An exclusive group will not uncheck its checked button, so exclusivity is turned off to
    // clear all of them, then restored.
    group_->setExclusive(false);
    for (QAbstractButton* x : group_->buttons())
        x->setChecked(false);
    group_->setExclusive(true);
    if (b)
        b->setChecked(true);
    custom_->setText(QString::fromStdString(state_->customText));
    width_->setValue(state_->fixedWidth);
    removeMultiple_->setChecked(state_->removeMultiple);
    removeMultiple_->setEnabled(state_->RemoveMultipleEnabled());
}

void TSeparatorDialogUi::Continue()
{
    PullControls();
    std::string error;
    std::optional<TSeparatorChoice> c = SeparatorContinue(*state_, error);
    if (!c) {
        host_.ShowError(error);
        return;
    }
    *choice_ = *c;
    // Run passes on only positive results; any other delimiter code would come back as -2, like
    // Back.
    done(c->delimiter);
}

int TSeparatorDialogUi::Run(TSeparatorDialogState& state, TSeparatorChoice& choice, bool autoContinue)
{
    state_ = &state;
    choice_ = &choice;
    PushControls();
    // Enter takes the dialog's main action, Continue, also after Back was clicked last time; the
    // chosen separator has the focus, so that the arrow keys change it.
    QAbstractButton* chosen = group_->checkedButton();
    BeginShowing(*this, continue_, chosen ? chosen : group_->button(0));
    if (autoContinue)
        timer_->start();
    int result = exec();
    // Stops a timeout that is still pending, so it cannot press Continue during a later run.
    timer_->stop();
    // From here on, PullControls and the click handler see no state and do nothing.
    state_ = nullptr;
    choice_ = nullptr;
    // Closing the window is Back.
    return result > 0 ? result : -2;
}

int TMainWindow::RunSeparatorDialog(TSeparatorDialogState& state, TSeparatorChoice& choice,
                                    bool autoContinue)
{
    if (headless_)
        return headlessHost_.RunSeparatorDialog(state, choice, autoContinue);
    // Parented to the main window and kept for later runs; PushControls overwrites its controls
    // each time.
    if (!separatorUi_)
        separatorUi_ = new TSeparatorDialogUi(this, *this);
    return separatorUi_->Run(state, choice, autoContinue);
}

}  // namespace tabulor
