#pragma once
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMargins>
#include <QRect>

#include <memory>
#include <string>
#include <vector>

#include "wizard/HeadlessHost.h"
#include "wizard/MainFlow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTextBrowser;

namespace tabulor {

class TDescEditorUi;
class TFileTypeDialogUi;
class TFormatSettingUi;
class TGridModel;
class TPreviewModel;
class TSeparatorDialogUi;

// The window's geometry (without its frame) moved and cut so that it and its frame lie within
// `available`, the screen's area without panels.
QRect ClampToScreen(const QRect& wanted, const QRect& available, const QMargins& frame);

// The main window: shows the logic's state and forwards the user's actions to it. It is also the
// logic's host: message boxes, file dialogs and the small dialogs. In a headless run (no display)
// nothing waits for a click: a message goes to standard error, a question takes its default
// answer and a dialog that needs the user is cancelled.
class TMainWindow : public QMainWindow, public IWizardHost {
    Q_OBJECT
public:
    TMainWindow(TAppFolders folders, IWorkbookImport& workbooks, bool headless);
    ~TMainWindow() override;

    TMainFlow& flow() { return *flow_; }
    bool headless() const { return headless_; }

    // The start-up step, then the window's placement from the settings.
    void Startup(const std::vector<std::string>& args, const std::string& currentDir);
    // The start-up step has returned (with the unattended run it started).
    bool startedUp() const { return startedUp_; }

    // IWizardHost
    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    bool AskCancelIgnore(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    std::optional<std::string> AskOpenFile(const TFileDialogRequest& request) override;
    std::optional<std::string> AskSaveFile(const TFileDialogRequest& request) override;
    int RunSeparatorDialog(TSeparatorDialogState& dialog, TSeparatorChoice& choice,
                           bool autoContinue) override;
    void RunFileTypeDialog(TSelectFileTypeDialog& dialog) override;
    void RunDescEditor(TEditDescDialog& dialog) override;
    void RunFormatEditor(TFormatSettingDialog& dialog) override;
    void StateChanged() override;
    void GridChanged(bool sizeColumns) override;
    void PreviewChanged() override;
    void WorkbookChanged() override;
    void GotoPreviewLine(int line) override;
    void ProcessEvents() override;
    void SetBusy(bool busy) override;
    void ProgressStart(int maximum) override;
    void ProgressPosition(int position) override;
    void ProgressHide() override;
    void CloseWindow() override;
    bool Interactive() const override { return !headless_; }
    void FileWritten(const std::string& path) override;

    // For tests and screenshots.
    QStackedWidget* pages() const { return pages_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* continueButton() const { return continue_; }
    QTableView* gridView() const { return gridView_; }
    QTabWidget* workbookTabs() const { return workbookTabs_; }
    QPlainTextEdit* previewEditor() const { return preview_; }
    QListView* previewList() const { return previewList_; }
    QLabel* statusLabel() const { return statusLabel_; }
    QTextBrowser* helpBrowser() const { return help_; }
    QPlainTextEdit* infoLog() const { return info_; }
    TSeparatorDialogUi* separatorDialog() const { return separatorUi_; }
    QComboBox* timeformatBox() const { return timeformat_; }
    QLineEdit* datacolumnsEdit() const { return datacolumns_; }
    QSpinBox* descRowBox() const { return descRow_; }
    QSpinBox* startRowBox() const { return startRow_; }
    QSpinBox* endRowBox() const { return endRow_; }
    QSpinBox* gotoLineBox() const { return gotoSpin_; }
    QSpinBox* descLineBox() const { return descLineSpin_; }
    QComboBox* recentFoldersBox() const { return recent_; }
    QLabel* lineLabel() const { return lineLabel_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildTop();
    QWidget* BuildTextPage();
    QWidget* BuildWorkbookPage();
    QWidget* BuildSettingsPage();
    QWidget* BuildMaintenancePage();
    void WireSettingsEdits();
    void SyncPreview();
    void FillPreviewEditor();
    void ShowPreviewEditor(bool editing);
    void ApplyPlacement();
    void FitToScreen(const QRect& wanted);
    void ReadPlacement();
    void ShowGridMenu(const QPoint& pos);
    void StartCellDrag();

    bool headless_;
    THeadlessHost headlessHost_;  // answers in place of the widgets when there is no display
    std::unique_ptr<TMainFlow> flow_;
    bool updating_ = false;
    bool startedUp_ = false;
    int busyDepth_ = 0;
    QElapsedTimer eventsTimer_;
    int progressStep_ = 0;
    bool previewLoaded_ = false;

    QPushButton* open_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* continue_ = nullptr;
    QPushButton* close_ = nullptr;
    QCheckBox* plotvue_ = nullptr;
    QCheckBox* plotvueClose_ = nullptr;
    QComboBox* recent_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QTabWidget* lower_ = nullptr;
    QTextBrowser* help_ = nullptr;
    QPlainTextEdit* info_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QProgressBar* progress_ = nullptr;

    // Page 0
    QLabel* lineLabel_ = nullptr;
    QSpinBox* gotoSpin_ = nullptr;
    QCheckBox* editCheck_ = nullptr;
    QPushButton* removeDesc_ = nullptr;
    QSpinBox* descLineSpin_ = nullptr;
    QStackedWidget* previewStack_ = nullptr;
    QListView* previewList_ = nullptr;
    TPreviewModel* previewModel_ = nullptr;
    QPlainTextEdit* preview_ = nullptr;  // the editor, while editing is enabled
    // Page 1
    QTabWidget* workbookTabs_ = nullptr;
    std::vector<TGridModel*> sheetModels_;
    // Page 2
    QComboBox* timeformat_ = nullptr;
    QLineEdit* datacolumns_ = nullptr;
    QSpinBox* descRow_ = nullptr;
    QSpinBox* startRow_ = nullptr;
    QSpinBox* endRow_ = nullptr;
    QLineEdit* expand_ = nullptr;
    QPushButton* showDescEditor_ = nullptr;
    QPushButton* insertDesc_ = nullptr;
    QTableView* gridView_ = nullptr;
    TGridModel* gridModel_ = nullptr;
    QPoint dragStart_;
    bool dragArmed_ = false;

    TFileTypeDialogUi* fileTypeUi_ = nullptr;
    TDescEditorUi* descUi_ = nullptr;
    TFormatSettingUi* formatUi_ = nullptr;
    TSeparatorDialogUi* separatorUi_ = nullptr;
};

}  // namespace tabulor
