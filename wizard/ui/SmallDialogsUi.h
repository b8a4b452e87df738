/*
 * Declares QtFileFilter and the three small dialog classes. Each class holds pointers to child
 * widgets that its constructor creates under the dialog. It also holds a state pointer that is set
 * only for the length of Run. The description and format editors also keep the host, which they
 * use for file dialogs and error messages.
 */
#pragma once
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tabulor {

class TEditDescDialog;
class TFormatSettingDialog;
class TSelectFileTypeDialog;
class IWizardHost;

// Converts "caption|patterns|caption|patterns" into Qt's "caption (patterns);;..." form.
QString QtFileFilter(const std::string& filter);

// "Select": text file or workbook.
class TFileTypeDialogUi : public QDialog {
    Q_OBJECT
public:
    explicit TFileTypeDialogUi(QWidget* parent);
    void Run(TSelectFileTypeDialog& state);

private:
    QRadioButton* text_;
    QRadioButton* excel_;
    QPushButton* continue_;
    // Null outside Run; the click handlers check it before touching the state.
    TSelectFileTypeDialog* state_ = nullptr;
};

// "External columns description".
class TDescEditorUi : public QDialog {
    Q_OBJECT
public:
    TDescEditorUi(QWidget* parent, IWizardHost& host);
    void Run(TEditDescDialog& state);

private:
    void PullMemo();
    void PushMemo();
    void UpdateLineLabel();
    QPlainTextEdit* memo_;
    QLabel* lineLabel_;
    QPushButton* continue_;
    IWizardHost& host_;
    TEditDescDialog* state_ = nullptr;
};

// "Format Setting".
class TFormatSettingUi : public QDialog {
    Q_OBJECT
public:
    TFormatSettingUi(QWidget* parent, IWizardHost& host);
    void Run(TFormatSettingDialog& state);

private:
    void PullMemo();
    void PushMemo();
    QPlainTextEdit* memo_;
    QPushButton* apply_;
    IWizardHost& host_;
    TFormatSettingDialog* state_ = nullptr;
};

}  // namespace tabulor
