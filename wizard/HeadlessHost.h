#pragma once
// The host of a run without a display: nothing waits for a click and no widget exists. A message
// is one line on standard error, a question takes its default answer, a dialog that needs the
// user is cancelled, and a written file is named on standard output.
#include <string>
#include <vector>

#include "platform/AppFolders.h"
#include "wizard/WizardHost.h"

namespace tabulor {

class THeadlessHost : public IWizardHost {
public:
    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    bool AskCancelIgnore(const std::string& text) override;  // Cancel
    bool AskYesNo(const std::string& text) override;         // No
    std::optional<std::string> AskOpenFile(const TFileDialogRequest& request) override;
    std::optional<std::string> AskSaveFile(const TFileDialogRequest& request) override;
    // Continues at once with the separator the command line gave; without "-c" there is
    // nobody to choose one.
    int RunSeparatorDialog(TSeparatorDialogState& dialog, TSeparatorChoice& choice,
                           bool autoContinue) override;
    void RunFileTypeDialog(TSelectFileTypeDialog& dialog) override;
    void RunDescEditor(TEditDescDialog& dialog) override;
    void RunFormatEditor(TFormatSettingDialog& dialog) override;
    bool Interactive() const override { return false; }
    void FileWritten(const std::string& path) override;
};

// The whole run of a command line without a display: the start-up step with every step it
// starts, then closing. Returns the exit status: 0 only when every requested file was written.
// `args` are the program's arguments without its name.
int RunHeadless(const std::vector<std::string>& args, const std::string& currentDir,
                const TAppFolders& folders);

}  // namespace tabulor
