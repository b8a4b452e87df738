#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/Viewer.h"

namespace tabulor {

class TEditDescDialog;
class TFormatSettingDialog;
class TSelectFileTypeDialog;
struct TSeparatorChoice;
struct TSeparatorDialogState;

// A file dialog's settings. `filter` uses the "caption|patterns|caption|patterns" form.
struct TFileDialogRequest {
    std::string title;
    std::string folder;
    std::string proposedName;
    std::string filter;
    std::string defaultExt;  // without the dot
};

// Everything the window's logic asks of the user or of the screen. The Qt window answers with real
// dialogs; tests answer from a script; a headless run answers without waiting (see the README).
class IWizardHost {
public:
    virtual ~IWizardHost() = default;

    // Message boxes.
    virtual void ShowError(const std::string& text) = 0;        // error, OK
    virtual void ShowInformation(const std::string& text) = 0;  // information, OK
    virtual void ShowWarning(const std::string& text) = 0;      // warning, OK
    virtual bool AskCancelIgnore(const std::string& text) = 0;  // warning; true = Ignore
    virtual bool AskYesNo(const std::string& text) = 0;         // warning; true = Yes

    // File dialogs; no value when cancelled. The save dialog asks before replacing a file.
    virtual std::optional<std::string> AskOpenFile(const TFileDialogRequest& request) = 0;
    virtual std::optional<std::string> AskSaveFile(const TFileDialogRequest& request) = 0;

    // Modal dialogs: show the dialog bound to its state until one of its buttons closes it.
    // The separator dialog returns the delimiter code on Continue (with `choice` filled), a
    // negative value on Back or when closed; `autoContinue` has it press its own Continue after
    // 100 ms.
    virtual int RunSeparatorDialog(TSeparatorDialogState& dialog, TSeparatorChoice& choice,
                                   bool autoContinue) = 0;
    virtual void RunFileTypeDialog(TSelectFileTypeDialog& dialog) = 0;
    virtual void RunDescEditor(TEditDescDialog& dialog) = 0;
    virtual void RunFormatEditor(TFormatSettingDialog& dialog) = 0;

    // The screen follows the logic.
    virtual void StateChanged() {}           // controls of the window
    virtual void GridChanged(bool sizeColumns) {}  // the data grid's contents
    virtual void PreviewChanged() {}         // the text preview's lines
    virtual void WorkbookChanged() {}        // the workbook preview's tabs
    virtual void GotoPreviewLine(int line) {}  // caret to a preview line (from 1), into view
    virtual void ProcessEvents() {}
    virtual void SetBusy(bool busy) {}
    virtual void ProgressStart(int maximum) {}
    virtual void ProgressPosition(int position) {}
    virtual void ProgressHide() {}
    virtual void CloseWindow() {}

    // False when nobody can answer a question or a dialog (a run without a display): every
    // failure is then told with the file it concerns, as one line.
    virtual bool Interactive() const { return true; }
    // A ".dcv" file was written (a run without a display says so at once).
    virtual void FileWritten(const std::string& path) {}

    // Starts the viewer on a written file; false, with the reason, when it could not start.
    virtual bool LaunchViewer(const TViewerCommand& viewer, const std::string& dcvFile,
                              std::string& reason);
};

}  // namespace tabulor
