#include "wizard/MainFlow.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/Utf.h"
#include "platform/AsciiText.h"
#include "platform/TextFile.h"
#include "platform/Viewer.h"
#include "conversion/CommandLine.h"
#include "conversion/DcvWriter.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

namespace tabulor {

bool IWizardHost::LaunchViewer(const TViewerCommand& viewer, const std::string& dcvFile,
                               std::string& reason)
{
    return LaunchDetached(viewer, dcvFile, &reason);
}

bool ReadWholeNumber(const std::string& text, int& value)
{
    std::string t(TrimBlanks(text));
    if (t.empty())
        return false;
    size_t p = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (p == t.size() || t[p] < '0' || t[p] > '9')
        return false;
    long long n = 0;
    auto r = std::from_chars(t.data() + p, t.data() + t.size(), n);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return false;
    if (t[0] == '-')
        n = -n;
    if (n < -2147483648LL || n > 2147483647LL)
        return false;
    value = int(n);
    return true;
}

namespace {

// Memory ran out: an allocation failed, or a thread found no room for its stack.
bool IsOutOfMemory(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return true;
    const auto* system = dynamic_cast<const std::system_error*>(&e);
    return system && (system->code() == std::errc::not_enough_memory ||
                      system->code() == std::errc::resource_unavailable_try_again);
}

// Restores the busy cursor and hides the progress bar however a step ends.
struct TBusyStep {
    IWizardHost& host;
    explicit TBusyStep(IWizardHost& h) : host(h) { host.SetBusy(true); }
    ~TBusyStep()
    {
        host.ProgressHide();
        host.SetBusy(false);
    }
};

}  // namespace

TMainFlow::TMainFlow(IWizardHost& host, TAppFolders folders, IWorkbookImport& workbooks)
    : host_(host), folders_(std::move(folders)), workbooks_(workbooks)
{
    ini_ = std::make_unique<TIniFile>(folders_.settings + "tabulor.ini");
    recent_.Load(folders_.settings + "dir.cfg");
    state_.page = pgStart;
    state_.backVisible = false;
    state_.continueVisible = false;
}

TMainFlow::~TMainFlow() = default;

int TMainFlow::ExitStatus() const
{
    if (failed_ > 0)
        return 1;
    if (nothingToDo_)
        return 2;
    if (unattended_ && written_ == 0)
        return 1;
    return 0;
}

// ---------------------------------------------------------------- Open

void TMainFlow::OpenClick(bool ctrlShiftAlt)
{
    if (ctrlShiftAlt) {
        state_.page = pgMaintenance;
        Changed();
        return;
    }
    TBusyStep busy(host_);
    state_.editEnabled = false;
    std::string file;
    if (!pendingFile_.empty()) {
        file = pendingFile_;
    } else {
        TFileDialogRequest req;
        req.title = "Open file";
        req.folder = files_.data_dir;
        req.filter = "excel or csv files|*.csv;*.txt;*.xls;*.xlsx;*.xlsm;*.pxl|excel files|*.xls;*.xlsx;*.xlsm;*.pxl|"
                     "csv files|*.csv;*.txt|all files|*.*";
        std::optional<std::string> chosen = host_.AskOpenFile(req);
        if (!chosen)
            return;
        file = *chosen;
    }
    files_.current_file = file;
    try {
        OpenFile(file);
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

std::string TMainFlow::FileLabel() const
{
    if (!inputFile_.empty())
        return inputFile_;
    return files_.current_file;
}

void TMainFlow::ReportFailure(const std::string& text)
{
    if (failure_.empty())
        failure_ = text.empty() ? std::string(msg::kConversionError) : text;
    const bool tellFile = !host_.Interactive() && !FileLabel().empty();
    if (params_.Has(pfFolder)) {
        Log(text);
        if (tellFile)
            host_.ShowError(FileLabel() + ": " + failure_);
    } else if (tellFile) {
        host_.ShowError(FileLabel() + ": " + failure_);
    } else if (!text.empty()) {
        host_.ShowError(text);
    }
}

std::string TMainFlow::NotEnoughMemoryText() const
{
    return "Not enough memory to read " + FileLabel();
}

std::string TMainFlow::WorkbookFailureText(const std::exception& e) const
{
    // A workbook too big for the memory is no matter of its version.
    if (IsOutOfMemory(e))
        return NotEnoughMemoryText();
    // The reader's own reason beside the advice. A reader that ran past the end of a record or a
    // stream met a damaged file: its byte counts follow the cause a user can act on.
    std::string why = e.what();
    if (!why.empty() && (dynamic_cast<const ERangeError*>(&e) || dynamic_cast<const EReadError*>(&e)))
        why = Utf16ToUtf8(DamagedOrCutShortText(Utf8ToUtf16(why)));
    return why.empty() ? std::string(msg::kCheckExcelVersion) : std::string(msg::kCheckExcelVersion) + " " + why;
}

void TMainFlow::ReportException(const std::exception& e)
{
    std::string text = IsOutOfMemory(e) ? NotEnoughMemoryText() : std::string(e.what());
    ReportFailure(text.empty() ? std::string("The step failed without a reason given.") : text);
}

void TMainFlow::ShowError(const std::string& text)
{
    ReportFailure(text);
}

void TMainFlow::ClearLoadedData()
{
    // Nothing of an earlier file may stay where Continue could write it under the new name.
    sheets_.clear();
    grid_.ClearAll();
    preview_ = TTextLines();
    state_.continueVisible = false;
    host_.WorkbookChanged();
    host_.GridChanged(false);
    host_.PreviewChanged();
}

void TMainFlow::LoadTextPreview(const std::string& file)
{
    // The preview and, later, the grid are views over this one buffer.
    preview_ = TTextLines(ReadTextFile(file));
    state_.gotoLineMax = preview_.empty() ? 1 : int(preview_.size());
    host_.PreviewChanged();
}

void TMainFlow::OpenFile(const std::string& file)
{
    TBusyStep busy(host_);
    const bool unattended = params_.Has(pfContinue);
    const int writtenBefore = written_;
    const int failedBefore = failed_;
    // An unattended run that ends without a file written has failed, and says so even when the
    // step that stopped it had nothing to tell.
    struct CountOutcome {
        TMainFlow& f;
        bool unattended;
        int writtenBefore, failedBefore;
        int exceptions = std::uncaught_exceptions();
        ~CountOutcome()
        {
            if (!unattended || f.written_ != writtenBefore || f.failed_ != failedBefore)
                return;
            // In the window a step that stopped without a failure waits for the user, who may
            // still convert the file (a folder run goes on to its next file instead).
            if (f.host_.Interactive() && !f.params_.Has(pfFolder) && f.failure_.empty() &&
                std::uncaught_exceptions() == exceptions)
                return;
            ++f.failed_;
            // An exception leaving Convert is told by whoever catches it.
            if (std::uncaught_exceptions() == exceptions && f.failure_.empty() &&
                !f.host_.Interactive()) {
                static const char* const kPages[] = {"text preview", "workbook preview",
                                                     "settings page", "maintenance page",
                                                     "start page"};
                const int page = f.state_.page;
                f.failure_ = std::string("not converted: the run stopped on the ") +
                             (page >= 0 && page <= 4 ? kPages[page] : "start page") + ".";
                f.host_.ShowError(f.FileLabel() + ": " + f.failure_);
            }
        }
    } outcome{*this, unattended, writtenBefore, failedBefore};

    failure_.clear();
    inputFile_ = file;
    pendingFile_.clear();
    descDlg_.sl_desc.clear();
    std::string ext = AsciiLower(ExtractFileExt(file));
    state_.statusText = "Filename: " + ExtractFileExt(file);
    // The kinds of spreadsheet the reader refuses go to it too: it says what they are and what to
    // do, where asking for the file's type could not help.
    if (ext == ".xls" || ext == ".xlsx" || ext == ".xlsm" || ext == ".xlsb" || ext == ".pxl" || ext == ".ods" ||
        ext == ".numbers" || ext == ".thmx")
        inputKind_ = ikWorkbook;
    else if (ext == ".csv" || ext == ".txt")
        inputKind_ = ikText;
    else
        inputKind_ = ikUndecided;
    Changed();
    if (inputKind_ == ikUndecided) {
        fileTypeDlg_.Show();
        host_.RunFileTypeDialog(fileTypeDlg_);
        if (fileTypeDlg_.Answer() == TSelectFileTypeDialog::kText)
            inputKind_ = ikText;
        else if (fileTypeDlg_.Answer() == TSelectFileTypeDialog::kExcel)
            inputKind_ = ikWorkbook;
        else {
            // No page may go on showing the previous file as if it were this one.
            ClearLoadedData();
            state_.page = pgStart;
            PageChanged();
            throw std::runtime_error(msg::kUnrecognizedFileType);
        }
    }
    files_.data_dir = ExtractFilePath(file);
    state_.statusText = " Filename: " + file;
    try {
        // A pipe, a device or a folder would hang or fail half-way in a reader.
        RequireRegularFile(file);
    } catch (...) {
        ClearLoadedData();
        state_.page = pgStart;
        PageChanged();
        throw;
    }

    bool loaded = true;
    if (inputKind_ == ikWorkbook) {
        host_.ProgressStart(100);
        grid_.ClearAll();
        host_.GridChanged(false);
        try {
            std::vector<TWorkbookSheet> sheets;
            workbooks_.ImportAll(file, sheets, [this](int done, int todo) {
                if (done >= 1 && todo > 0)
                    host_.ProgressPosition(int((double(done) / todo) * 100 + 0.5));
            });
            sheets_ = std::move(sheets);
            state_.activeSheet = 0;
            state_.page = pgWorkbookPreview;
            host_.WorkbookChanged();
        } catch (const std::exception& e) {
            loaded = false;
            ClearLoadedData();
            state_.page = pgTextPreview;
            Changed();
            ReportFailure(WorkbookFailureText(e));
        }
    } else {
        state_.page = pgTextPreview;
        try {
            LoadTextPreview(file);
        } catch (...) {
            ClearLoadedData();
            Changed();
            throw;
        }
    }

    state_.datacolumns.clear();
    state_.startRow = state_.endRow = state_.descRow = 0;
    state_.gotoLine = 1;
    state_.descLine = 1;
    PageChanged();
    state_.continueVisible = loaded;
    Changed();
    host_.ProcessEvents();
    if (loaded && params_.Has(pfContinue))
        ContinueClick();
}

// ---------------------------------------------------------------- Continue and Back

void TMainFlow::ContinueClick()
{
    TBusyStep busy(host_);
    try {
        switch (state_.page) {
        case pgTextPreview:
            TextStep();
            break;
        case pgWorkbookPreview:
            WorkbookSheetStep();
            break;
        case pgSettings:
            SettingsStep();
            break;
        default:
            break;
        }
        PageChanged();
    } catch (const std::exception& e) {
        // The step stops where it failed, and says why.
        ReportException(e);
    }
    Changed();
}

void TMainFlow::WorkbookSheetStep()
{
    host_.ProgressStart(100);
    host_.ProgressPosition(0);
    if (state_.activeSheet < 0 || size_t(state_.activeSheet) >= sheets_.size())
        throw std::runtime_error("No sheet is selected.");
    std::string sheet = sheets_[size_t(state_.activeSheet)].name;
    grid_.ClearAll();
    // The opened workbook, not files_.current_file: a conversion names its output there.
    try {
        workbooks_.ImportSheet(inputFile_, sheet, grid_, [this](int done, int todo) {
            if (done >= 1 && todo > 0)
                host_.ProgressPosition(int((double(done) / todo) * 100 + 0.5));
        });
    } catch (const std::exception& e) {
        // The sheet is read anew here; what stops it is told as at the open.
        throw std::runtime_error(WorkbookFailureText(e));
    }
    NumberTableHeaders(grid_);
    state_.page = pgSettings;
    host_.GridChanged(true);
}

void TMainFlow::SettingsStep()
{
    if (!untouched_.timeformat || state_.timeformatText != *untouched_.timeformat)
        FormatChosenByHand();
    MoveTimeformatToTop(state_.timeformatText);
    SaveIni(true);
    failure_.clear();
    // Each conversion starts from the input: after an earlier one current_file names its output,
    // which "-dcv:*" and the save dialog's proposal would otherwise be built from.
    if (!inputFile_.empty())
        files_.current_file = inputFile_;

    int result;
    // The input is never overwritten, whatever "-dcv" names; nor is a file that this folder run
    // wrote from another input (one name for every file of the folder).
    std::string refusal;
    if (params_.Has(pfOutput)) {
        try {
            std::string out = DcvOutputPath(params_.GetParamValue("-dcv"), files_.current_file,
                                            files_.data_dir);
            std::error_code ec;
            namespace fs = std::filesystem;
            if (fs::exists(out, ec) && fs::equivalent(out, files_.current_file, ec))
                refusal = msg::kOutputIsInput;
            else if (params_.Has(pfFolder))
                refusal = FolderOutputTaken(out);
        } catch (const std::exception&) {
            // The conversion reports an output path it cannot use itself.
        }
    }
    if (!refusal.empty()) {
        ReportFailure(refusal);
        params_.Clear(pfContinue);
        result = -1;
    } else {
        TConversionSettings settings;
        settings.timeformat = state_.timeformatText;
        settings.datacolumns = state_.datacolumns;
        settings.start_row = state_.startRow;
        settings.end_row = state_.endRow;
        settings.descrow = state_.descRow;
        inEngine_ = true;
        result = engine_.data_to_file(grid_, settings, files_, params_, *this);
        inEngine_ = false;
    }
    ReportResult(result);
}

std::string TMainFlow::FolderOutputTaken(const std::string& out) const
{
    auto it = std::find(writtenFiles_.begin(), writtenFiles_.end(), out);
    if (it == writtenFiles_.end())
        return std::string();
    // With "*" each output is named after its input: two inputs whose names differ only where
    // the output name does not show it (x.csv and x.CSV) meet there.
    if (DcvNameFollowsInput(params_.GetParamValue("-dcv")))
        return "Two input files map to the same output file \"" + out + "\": the one written from \"" +
               writtenInputs_[std::size_t(it - writtenFiles_.begin())] +
               "\" is kept; rename one of the two to convert both.";
    return "The output file \"" + out +
           "\" was written from another file of this folder: give -dcv:* or "
           "-dcv:FOLDER/* to write one file for each.";
}

void TMainFlow::ReportResult(int result)
{
    if (result == 1) {
        ++written_;
        writtenFiles_.push_back(files_.current_file);
        writtenInputs_.push_back(inputFile_);
        host_.FileWritten(files_.current_file);
    }
    else if (result == -1)
        ++failed_;
    if (params_.Has(pfFolder)) {
        if (result == -1) {
            AppendInfoLog(msg::kConversionError);
            AppendInfoLog("");
        } else if (result == 1) {
            if (state_.infoLog.empty())
                state_.infoLog.emplace_back();
            state_.infoLog.back() += " OK";
            Changed();
        }
    } else if (result == -1) {
        // One box: the specific message already shown says more than this one would.
        if (failure_.empty())
            ReportFailure(msg::kConversionError);
    }
    // Cells that are no number were written as missing: said once per column, after the file.
    std::string nonNumbers;
    if (result == 1) {
        for (const TNonNumbers& m : engine_.nonNumbers()) {
            const std::string line = NonNumbersMessage(m);
            Log(FileLabel() + ": " + line);
            if (host_.Interactive())
                nonNumbers += "\n" + line;
            else
                host_.ShowWarning(FileLabel() + ": " + line);
        }
    }
    if (result == 1 && !params_.Has(pfFolder)) {
        if (state_.plotvue)
            StartViewer();
        else if (!params_.Has(pfExit))
            host_.ShowInformation("File " + ExtractFileName(files_.current_file) + " saved." +
                                  (nonNumbers.empty() ? "" : "\n" + nonNumbers));
    }
    // The window closes once the step has returned, so a folder run still converts every file.
    if (state_.plotvueClose && result == 1) {
        closeRequested_ = true;
        host_.CloseWindow();
    }
}

void TMainFlow::BackClick()
{
    state_.page = inputKind_ == ikWorkbook ? pgWorkbookPreview : pgTextPreview;
    PageChanged();
}

void TMainFlow::MoveTimeformatToTop(const std::string& text)
{
    auto& items = state_.timeformats;
    for (auto it = items.begin(); it != items.end();) {
        if (*it == text)
            it = items.erase(it);
        else
            ++it;
    }
    items.insert(items.begin(), text);
    state_.timeformatText = text;
    Changed();
}

// ---------------------------------------------------------------- Page change and help

void TMainFlow::PageChanged()
{
    try {
        const bool descs = descDlg_.HasDescriptions();
        state_.removeDescVisible = descs;
        state_.insertDescEnabled = descs;
        state_.backVisible = state_.page == pgSettings;
        state_.showDescEditorVisible = inputKind_ == ikText;
        state_.insertDescVisible = inputKind_ == ikText;
        ShowHelp(state_.page);
        Changed();
        if (state_.page == pgSettings)
            ApplyCommandLineOptions();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

void TMainFlow::ApplyCommandLineOptions()
{
    if (params_.Has(pfDateTimeFormat)) {
        std::string f = params_.GetParamValue("-dtf");
        auto& items = state_.timeformats;
        auto it = items.begin();
        for (; it != items.end(); ++it)
            if (SameTextAscii(*it, f))
                break;
        if (it == items.end()) {
            items.insert(items.begin(), f);
            state_.timeformatText = f;
            optionFormat_ = f;
        } else {
            state_.timeformatText = *it;
        }
        untouched_.timeformat = state_.timeformatText;
    }
    if (params_.Has(pfDataColumns))
        untouched_.datacolumns = state_.datacolumns = params_.GetParamValue("-sdc");
    if (params_.Has(pfRows)) {
        std::string v = params_.GetParamValue("-rws");
        std::vector<std::string> items;
        size_t start = 0;
        for (;;) {
            size_t comma = v.find(',', start);
            items.push_back(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        int n = 0;
        if (items.size() == 3) {
            if (ReadWholeNumber(items[0], n))
                untouched_.descRow = state_.descRow = n;
            if (ReadWholeNumber(items[1], n))
                untouched_.startRow = state_.startRow = n;
            if (ReadWholeNumber(items[2], n))
                state_.endRow = n;
            else if (items[2] == "a")
                LastRowClick();
            untouched_.endRow = state_.endRow;
        }
        // An unattended run would convert rows nobody chose: the option must read whole.
        const bool whole = items.size() == 3 && ReadWholeNumber(items[0], n) &&
                           ReadWholeNumber(items[1], n) &&
                           (ReadWholeNumber(items[2], n) || items[2] == "a");
        if (!whole && params_.Has(pfContinue)) {
            params_.Clear(pfContinue);
            Changed();
            throw std::runtime_error("The option -rws:" + v +
                                     " needs three whole numbers: description row, first row and "
                                     "last row (or a for the table's last row).");
        }
    } else if (params_.Has(pfContinue) && !host_.Interactive()) {
        params_.Clear(pfContinue);
        Changed();
        throw std::runtime_error(UnattendedOptionsMissing(
            "No rows to convert: give -rws:D,F,L (description row, first row, last row), as the "
            "settings page needs a display."));
    }
    // Without a display nobody fills in the settings page: an option left out is named.
    if (params_.Has(pfContinue) && !host_.Interactive()) {
        const char* missing = !params_.Has(pfDateTimeFormat)
                                  ? "No date-time format: give -dtf:FORMAT (e.g. \"-dtf:1DD.MM.YYYY HH:NN:SS\")"
                              : !params_.Has(pfDataColumns)
                                  ? "No data columns: give -sdc:COLUMNS (e.g. -sdc:2-5)"
                                  : nullptr;
        if (missing) {
            params_.Clear(pfContinue);
            Changed();
            throw std::runtime_error(
                UnattendedOptionsMissing(std::string(missing) + ", as the settings page needs a display."));
        }
    }
    Changed();
    if (params_.Has(pfRows) && params_.Has(pfContinue))
        ContinueClick();
}

std::string TMainFlow::UnattendedOptionsMissing(const std::string& single) const
{
    const std::vector<std::string> missing = MissingUnattendedOptions(params_, inputKind_ == ikText);
    return missing.size() > 1 ? MissingOptionsText(missing) : single;
}

void TMainFlow::ShowHelp(int number)
{
    std::string name;
    switch (number) {
    case 0: name = "en_textfile.htm"; break;
    case 1: name = "en_excelfile.htm"; break;
    case 2:
        if (inputKind_ == ikWorkbook)
            name = "en_excelconversion.htm";
        else if (inputKind_ == ikText)
            name = "en_textconversion.htm";
        break;
    case 4: name = "en_start.htm"; break;
    case 11: name = "en_desceditor.htm"; break;
    case 12: name = "en_columnsseparator.htm"; break;
    default: break;
    }
    if (name.empty())
        return;
    std::string path = folders_.help + name;
    if (FileExists(path)) {
        state_.helpFile = path;
        Changed();
    }
}

void TMainFlow::ClearFormClick() { ini_->EraseSection("FORM"); }

// ---------------------------------------------------------------- Text preview tools

void TMainFlow::SetPreviewLines(std::vector<std::string> lines)
{
    preview_ = TTextLines::FromLines(lines);
    state_.gotoLineMax = preview_.empty() ? 1 : int(preview_.size());
}

void TMainFlow::EditCheckClick(bool checked)
{
    state_.editEnabled = checked;
    Changed();
}

void TMainFlow::CaretLineChanged(int line)
{
    state_.lineLabel = "Line " + std::to_string(line);
    Changed();
}

void TMainFlow::GotoLineClick() { host_.GotoPreviewLine(state_.gotoLine); }

void TMainFlow::SetPreviewLine(int line)
{
    state_.gotoLine = line;
    Changed();
}

void TMainFlow::SavePreviewClick()
{
    TFileDialogRequest req;
    req.title = "Save file";
    req.folder = ExtractFilePath(files_.current_file);
    req.proposedName = ExtractFileName(files_.current_file);
    req.filter = "all files|*.*";
    std::optional<std::string> chosen = host_.AskSaveFile(req);
    if (!chosen)
        return;
    if (!WriteFileAtomically(*chosen, preview_.JoinedWithLf()))
        host_.ShowError("The file " + *chosen + " cannot be written.");
}

void TMainFlow::AppendInfoLog(const std::string& line)
{
    if (inEngine_)
        ReportFailure(line);
    else
        Log(line);
}

void TMainFlow::Log(const std::string& line)
{
    state_.infoLog.push_back(line);
    Changed();
}

}  // namespace tabulor

namespace tabulor {

std::optional<std::string> TMainFlow::AskSaveFile(const std::string& folder,
                                                  const std::string& proposedName)
{
    TFileDialogRequest req;
    req.title = "Save as";
    req.folder = folder;
    req.proposedName = proposedName;
    req.filter = "dcv files|*.dcv|all files|*.*";
    req.defaultExt = "dcv";
    if (!host_.Interactive()) {
        ReportFailure("No output file: give -dcv:PATH, as the save dialog needs a display.");
        return std::nullopt;
    }
    std::optional<std::string> chosen = host_.AskSaveFile(req);
    // Replacing the table being converted would lose it: the dialog's overwrite question is not
    // enough protection for the one file the conversion reads.
    if (chosen) {
        std::error_code ec;
        if (std::filesystem::exists(*chosen, ec) &&
            std::filesystem::equivalent(*chosen, files_.current_file, ec)) {
            ReportFailure(msg::kOutputIsInput);
            return std::nullopt;
        }
    }
    return chosen;
}

}  // namespace tabulor
