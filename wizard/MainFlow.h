#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/AppFolders.h"
#include "platform/DataGrid.h"
#include "platform/IniFile.h"
#include "platform/TextLines.h"
#include "platform/Viewer.h"
#include "conversion/ConversionEngine.h"
#include "wizard/MainState.h"
#include "conversion/Params.h"
#include "wizard/RecentFolders.h"
#include "wizard/SettingsTools.h"
#include "wizard/SmallDialogs.h"
#include "conversion/TextPreparation.h"
#include "wizard/WizardHost.h"
#include "wizard/WorkbookImport.h"

namespace tabulor {

// Messages of the window, shown exactly as written here.
namespace msg {
inline constexpr const char* kUnrecognizedFileType = "Unrecognized file type.";
inline constexpr const char* kCheckExcelVersion = "Check the excel file version.";
inline constexpr const char* kConversionError = "Conversion error.";
inline constexpr const char* kPlotvueNotFound = "Plotvue hasn't been found.";
inline constexpr const char* kNoDescription = "Data description unavailable";
inline constexpr const char* kDescriptionMismatch = "Description items doesn't match number of columns";
inline constexpr const char* kOutputIsInput = "The output file cannot be the input file.";
inline constexpr const char* kViewerNotStarted = "Plotvue could not be started.";
}  // namespace msg

// The main window's behaviour without widgets: pages, buttons, settings, start-up and folder
// batch. The window (or a test) forwards the user's actions to the handlers and mirrors `state`.
class TMainFlow : public IConversionHost {
public:
    TMainFlow(IWizardHost& host, TAppFolders folders, IWorkbookImport& workbooks);
    ~TMainFlow() override;

    TMainState& state() { return state_; }
    const TMainState& state() const { return state_; }
    TDataGrid& grid() { return grid_; }
    const std::vector<TWorkbookSheet>& sheets() const { return sheets_; }
    const TTextLines& previewLines() const { return preview_; }
    TParams& params() { return params_; }
    const TRecentFolders& recentFolders() const { return recent_; }
    const TWizardFiles& files() const { return files_; }
    TWizardFiles& files() { return files_; }
    int inputKind() const { return inputKind_; }
    const std::string& viewerPath() const { return viewer_.program; }
    TIniFile& ini() { return *ini_; }
    const TAppFolders& folders() const { return folders_; }
    TEditDescDialog& descEditor() { return descDlg_; }
    const TExpandUndo& expandUndo() const { return expandUndo_; }
    const TConversionEngine& engine() const { return engine_; }

    // Headless runs: the process's exit status is 0 only when every requested conversion (every
    // file of an unattended run) was written; 1 when one failed, 2 when there was nothing to
    // convert (a folder run on a folder without ".csv" files).
    int ExitStatus() const;
    int ConversionsFailed() const { return failed_; }
    int ConversionsWritten() const { return written_; }
    bool CloseRequested() const { return closeRequested_; }
    // The ".dcv" files written in this run, in order.
    const std::vector<std::string>& WrittenFiles() const { return writtenFiles_; }

    // ---- Start-up and closing
    // The one-shot start-up step; `args` are the program's arguments without its name.
    void StartupStep(const std::vector<std::string>& args, const std::string& currentDir);
    void SaveIni(bool full);
    void CloseQuery();

    // ---- Buttons and page flow
    void OpenClick(bool ctrlShiftAlt = false);
    // Opens and loads `file` into the preview (pressing Continue too when "-c" was given).
    void OpenFile(const std::string& file);
    void ContinueClick();
    void BackClick();
    void PageChanged();
    void ShowHelp(int number);
    void ClearFormClick();

    // ---- Text preview tools
    void SetPreviewLines(std::vector<std::string> lines);  // the user's edits
    void EditCheckClick(bool checked);
    void CaretLineChanged(int line);  // from 1
    void GotoLineClick();
    void SavePreviewClick();
    void ExportDescriptionLineClick();
    void RemoveDescriptionClick();

    // ---- Settings page tools
    void GridMouseDown(int col, int row);
    bool DragAccepted() const { return state_.dragRow > 0; }
    enum class DropTarget { StartRow, EndRow, DescRow, DataColumns };
    void DropOn(DropTarget target);
    void GridContextPopup(int col, int row);
    bool ExpandUndoOffered() const;
    void DeleteRowClick();
    void InsertRowClick();
    void ExpandClick();
    void ExpandUndoClick();
    void LastRowClick();
    void LastSettingClick();
    void TimeformatEnter();
    void DatetimeEditClick();
    void ShowDescEditorClick();
    void InsertDescriptionClick();

    // ---- Recent folders and viewer check boxes
    void RecentFolderChosen(int index);
    void PlotvueClick(bool checked);
    void PlotvueCloseClick(bool checked)
    {
        state_.plotvueClose = checked;
        savedPlotvueClose_ = checked;
    }

    // IConversionHost: the conversion engine reports through the window.
    std::optional<std::string> AskSaveFile(const std::string& folder,
                                           const std::string& proposedName) override;
    // The engine's failures come here; they go to ReportFailure.
    void ShowError(const std::string& text) override;
    void AppendInfoLog(const std::string& line) override;
    void AddRecentFolder(const std::string& folder) override { AddDataDirToRecentFolders(folder, true); }
    int PreviewLineCount() const override { return int(preview_.size()); }
    void SetPreviewLine(int line) override;
    void ProgressStart(int maximum) override { host_.ProgressStart(maximum); }
    void ProgressPosition(int position) override { host_.ProgressPosition(position); }
    void ProgressHide() override { host_.ProgressHide(); }

    void AddDataDirToRecentFolders(const std::string& folder, bool refresh);

    // The file opened last (the input, also after a conversion has named its output in
    // files().current_file).
    const std::string& inputFile() const { return inputFile_; }

private:
    // One failure of the current step, told once: a box in the window, a line of the Info log in a
    // folder run, and without a display one line on standard error naming the file.
    void ReportFailure(const std::string& text);
    // A step's exception: its message, or a plain one when it has none.
    void ReportException(const std::exception& e);
    // A step that ran out of memory, in words.
    std::string NotEnoughMemoryText() const;
    // A workbook that could not be read, worded alike whether the open or a later step (the
    // data grid's import at Continue) met the fault.
    std::string WorkbookFailureText(const std::exception& e) const;
    void Log(const std::string& line);
    std::string FileLabel() const;
    void StartupArguments(const std::vector<std::string>& args, const std::string& first);
    void SaveSettingsPage(bool full);
    void TextStep();
    void WorkbookSheetStep();
    void SettingsStep();
    void ReportResult(int result);
    // Why a folder run does not write `out`: a file of this run was written there (empty: none).
    std::string FolderOutputTaken(const std::string& out) const;
    void ApplyCommandLineOptions();
    void MoveTimeformatToTop(const std::string& text);
    void LoadTextPreview(const std::string& file);
    void ClearLoadedData();
    // Without a display: `single` when one option that the run needs is missing, else one text
    // that names them all, so that a run tells every missing option at once.
    std::string UnattendedOptionsMissing(const std::string& single) const;
    std::string FindPlotvue();
    void StartViewer();
    void RunFolderBatch(const std::string& folder);
    void RefreshRecentCombo();
    void Changed() { host_.StateChanged(); }

    IWizardHost& host_;
    TAppFolders folders_;
    IWorkbookImport& workbooks_;
    std::unique_ptr<TIniFile> ini_;
    TMainState state_;
    TDataGrid grid_;
    std::vector<TWorkbookSheet> sheets_;
    TTextLines preview_;
    TParams params_;
    TConversionEngine engine_;
    TWizardFiles files_;
    TRecentFolders recent_;
    TEditDescDialog descDlg_;
    TSelectFileTypeDialog fileTypeDlg_;
    TSeparatorDialogState separator_;
    TFormatSettingDialog formatDlg_;
    TExpandUndo expandUndo_;
    int inputKind_ = ikUndecided;
    std::string pendingFile_;
    TViewerCommand viewer_;
    // Why the start-up's search found no viewer: told by a run that cannot ask (TViewerSearch).
    std::string viewerRegisteredFault_, viewerKeptFault_;
    bool viewerMissingTold_ = false;  // a run without a display says it once
    bool closeRequested_ = false;
    bool unattended_ = false;  // an unattended run was asked for ("-c")
    int written_ = 0;
    std::vector<std::string> writtenFiles_;
    std::vector<std::string> writtenInputs_;  // the input of each of writtenFiles_
    int failed_ = 0;
    bool nothingToDo_ = false;  // a folder run found nothing to convert
    std::string inputFile_;
    std::string failure_;     // the first failure told for the current file
    bool inEngine_ = false;   // the engine is converting: its messages are failures
    // The viewer check boxes as the settings have them: options of the command line apply to
    // their run only and are never saved.
    bool savedPlotvue_ = false;
    bool savedPlotvueClose_ = false;
    // A run with options saves of the settings page only what the user changed by hand: what
    // the options put there applies to that run alone, and the settings stay the user's.
    bool commandLineRun_ = false;
    struct TUntouchedPage {
        std::optional<std::string> timeformat;  // none: the user chose the format by hand
        std::string datacolumns, expand;
        int startRow = 0, endRow = 0, descRow = 0;
    } untouched_;                  // the page's values as the start-up and the options left them
    std::string optionFormat_;     // the format "-dtf" added to the list; not the user's
    bool formatsByHand_ = false;   // the user changed the format list
    void NoteUntouchedPage();
    void FormatChosenByHand();
};

// Reads a whole number with an optional sign (blanks around allowed); false for anything else.
bool ReadWholeNumber(const std::string& text, int& value);

}  // namespace tabulor
