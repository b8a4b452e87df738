/*
 * Implements the host for a run without a display: every message goes through Report as one line
 * on standard error, each question answers with its default, dialogs that need a choice give up or
 * return untouched, and each written file is named on standard output. RunHeadless builds a flow
 * on this host, runs its start-up step and then its close step, and returns the flow's exit
 * status.
 */
#include "wizard/HeadlessHost.h"

#include <cstdio>

#include "conversion/TextPreparation.h"
#include "wizard/MainFlow.h"
#include "wizard/SmallDialogs.h"
#include "wizard/XlsWorkbookImport.h"

namespace tabulor {

namespace {

void Report(const char* kind, const std::string& text)
{
    std::fprintf(stderr, "tabulor: %s: %s\n", kind, text.c_str());
}

}  // namespace

void THeadlessHost::ShowError(const std::string& text) { Report("error", text); }
void THeadlessHost::ShowInformation(const std::string& text) { Report("information", text); }
void THeadlessHost::ShowWarning(const std::string& text) { Report("warning", text); }

// The default answer is appended to the text, so the log shows which way the run went without
// anyone asking.
bool THeadlessHost::AskCancelIgnore(const std::string& text)
{
    Report("warning", text + " (Cancel)");
    return false;
}

bool THeadlessHost::AskYesNo(const std::string& text)
{
    Report("warning", text + " (No)");
    return false;
}

std::optional<std::string> THeadlessHost::AskOpenFile(const TFileDialogRequest&) { return std::nullopt; }
std::optional<std::string> THeadlessHost::AskSaveFile(const TFileDialogRequest&) { return std::nullopt; }

// Returns -2 when no separator comes out, either because autoContinue is off or because
// SeparatorContinue fills `error`; otherwise `choice` is filled and the chosen delimiter is itself
// the return value.
int THeadlessHost::RunSeparatorDialog(TSeparatorDialogState& dialog, TSeparatorChoice& choice,
                                      bool autoContinue)
{
    if (!autoContinue) {
        Report("warning", "the columns separator cannot be asked without a display");
        return -2;
    }
    std::string error;
    std::optional<TSeparatorChoice> c = SeparatorContinue(dialog, error);
    if (!c) {
        Report("error", error);
        return -2;
    }
    choice = *c;
    return c->delimiter;
}

void THeadlessHost::RunFileTypeDialog(TSelectFileTypeDialog&)
{
    Report("warning", "the file type cannot be asked without a display");
}

// The editor is left at once through its Back step, since nobody can edit descriptions here.
void THeadlessHost::RunDescEditor(TEditDescDialog& dialog) { dialog.Back(); }

// The format dialog is returned as it came.
void THeadlessHost::RunFormatEditor(TFormatSettingDialog&) {}

void THeadlessHost::FileWritten(const std::string& path)
{
    std::printf("tabulor: wrote %s\n", path.c_str());
    // Flushing right away keeps this line in step with the unbuffered standard error lines when
    // both streams go to one place, such as a pipe or a log.
    std::fflush(stdout);
}

int RunHeadless(const std::vector<std::string>& args, const std::string& currentDir,
                const TAppFolders& folders)
{
    THeadlessHost host;
    // Nobody sees a workbook's preview: it is not rendered.
    TXlsWorkbookImport workbooks(false);
    TMainFlow flow(host, folders, workbooks);
    flow.StartupStep(args, currentDir);
    // Closing runs after the start-up step has finished every step it started. ExitStatus then
    // gives 1 when any conversion failed, 2 when there was nothing to do, 1 for an unattended run
    // that wrote no file, and otherwise 0.
    flow.CloseQuery();
    return flow.ExitStatus();
}

}  // namespace tabulor
