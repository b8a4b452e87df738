#include "wizard/MainFlow.h"

#include "platform/AsciiText.h"
#include "platform/Viewer.h"
#include "tabulor_version.h"
#include "wizard/HelpArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

#include "conversion/CommandLine.h"
#include "wizard/DefaultTimeFormats.h"

namespace tabulor {

namespace {

bool HasCsvExtension(const std::string& name)
{
    std::string ext = ExtractFileExt(name);
    return SameTextAscii(ext, ".csv");
}

// Why a path given as the input is none: the system's reason, or what it is instead.
std::string ReasonNotAFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::strerror(errno);
    return "not a regular file.";
}

}  // namespace

// The entries of a folder named "*.csv", sorted by name so that a run is repeatable. Whatever
// they are: one that is no regular file (a folder, a pipe) is refused with its reason when
// opened, never passed over without a word.
std::vector<std::string> ListCsvFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (HasCsvExtension(name))
            files.push_back(IncludeTrailingDelimiter(folder) + name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

void TMainFlow::RefreshRecentCombo()
{
    state_.recentDisplay.clear();
    for (const auto& f : recent_.Items())
        state_.recentDisplay.push_back(AbbreviatePath(f, 95));
    state_.recentIndex = state_.recentDisplay.empty() ? -1 : 0;
    Changed();
}

void TMainFlow::AddDataDirToRecentFolders(const std::string& folder, bool refresh)
{
    recent_.Add(folder);
    if (refresh)
        RefreshRecentCombo();
}

void TMainFlow::RecentFolderChosen(int index)
{
    if (index < 0 || size_t(index) >= recent_.Items().size())
        return;
    const std::string& full = recent_.Items()[size_t(index)];
    if (DirectoryExists(full)) {
        files_.data_dir = full;
        state_.recentIndex = index;
    } else {
        host_.ShowWarning("The selected directory " + state_.recentDisplay[size_t(index)] +
                          " does not exist. Return to actual one.");
        state_.recentIndex = 0;
    }
    Changed();
}

void TMainFlow::StartupStep(const std::vector<std::string>& args, const std::string& currentDir)
{
    try {
        files_.data_dir = IncludeTrailingDelimiter(currentDir);
        AddDataDirToRecentFolders(files_.data_dir, true);
        state_.lowerTab = 0;
        state_.infoLog.clear();
        pendingFile_.clear();

        std::string first;
        if (!args.empty()) {
            first = args[0];
            if (!first.empty() && first[0] != '/')
                first = IncludeTrailingDelimiter(currentDir) + first;
            // Every path printed for this input, and every output named beside it, starts here.
            first = NormalizedPath(first);
            if (DirectoryExists(first)) {
                // A folder given without its trailing separator still names the folder.
                first = IncludeTrailingDelimiter(first);
                files_.data_dir = first;
            } else {
                files_.data_dir = ExtractFilePath(first);
                // A file that is not there names no folder the user works in, maybe none at all.
                if (FileExists(first)) {
                    AddDataDirToRecentFolders(files_.data_dir, true);
                    pendingFile_ = first;
                }
            }
        }

        params_.param_flags = 0;
        params_.Parse(args);
        unattended_ = params_.Has(pfContinue);
        commandLineRun_ = params_.param_flags != 0;
        for (const std::string& key : UnknownOptions(args))
            host_.ShowWarning("unknown option " + key + " ignored" + OptionHint(key));

        TWindowPlacement& p = state_.placement;
        p.state = ini_->ReadInteger("FORM", "formwindowstate", 0);
        if (p.state != 2) {
            p.top = ini_->ReadInteger("FORM", "formtop", 50);
            p.left = ini_->ReadInteger("FORM", "formleft", 50);
            p.height = ini_->ReadInteger("FORM", "formheigtht", 780);
            p.width = ini_->ReadInteger("FORM", "formwidth", 1000);
        }

        // Asking the desktop for the viewer starts programs (a tenth of a second and more): a run
        // without a display asks only when it is to open the result.
        if (host_.Interactive() || params_.Has(pfPlotvue)) {
            TViewerSearch search = SearchViewer(ini_->ReadString("Plotvue", "app", ""));
            viewer_ = std::move(search.viewer);
            viewerRegisteredFault_ = std::move(search.registeredFault);
            viewerKeptFault_ = std::move(search.keptFault);
        }

        // A missing archive means no help; one that is there and cannot be read is a fault.
        // Without a display nobody reads the pages, and writing them costs a tenth of a second.
        const std::string archive = folders_.program + "tabulorhelp.zip";
        std::vector<std::string> refused;
        if (host_.Interactive() && !UnpackHelpArchive(archive, folders_.help, &refused))
            host_.ShowWarning(archive + ": the help pages cannot be unpacked into " + folders_.help);
        for (const std::string& name : refused)
            host_.ShowWarning(archive + ": entry " + name + " lies outside the help folder, skipped");

        state_.page = pgStart;
        PageChanged();

        state_.caption = std::string("Tabulor v.") + TABULOR_VERSION;

        std::vector<std::string> formats;
        if (ReadTextLines(folders_.settings + "timeformat.lst", formats))
            state_.timeformats = formats;
        else
            state_.timeformats = DefaultTimeFormats();
        state_.timeformatText.clear();
        NoteUntouchedPage();

        state_.plotvue = ini_->ReadBool("MISC", "ExecPlotvue", false);
        state_.plotvueClose = ini_->ReadBool("MISC", "AppTerminate", false);
        const bool iniPlotvue = state_.plotvue, iniPlotvueClose = state_.plotvueClose;
        if (params_.Has(pfContinue)) {
            state_.plotvue = false;
            state_.plotvueClose = false;
        }
        if (params_.Has(pfPlotvue))
            state_.plotvue = true;
        if (params_.Has(pfExit))
            state_.plotvueClose = true;
        PlotvueClick(state_.plotvue);
        savedPlotvue_ = iniPlotvue;
        savedPlotvueClose_ = iniPlotvueClose;
        Changed();

        StartupArguments(args, first);
    } catch (const std::exception& e) {
        ++failed_;
        host_.ShowError(e.what());
    }
}

// The first argument names what to convert; a run that was asked to convert something and cannot
// says why and counts as failed.
void TMainFlow::StartupArguments(const std::vector<std::string>& args, const std::string& first)
{
    if (args.empty())
        return;
    auto fail = [&](const std::string& text) {
        ++failed_;
        host_.ShowError(first + ": " + text);
    };
    const bool folder = DirectoryExists(first);
    if (params_.Has(pfFolder)) {
        if (folder)
            RunFolderBatch(first);
        else if (FileExists(first))
            fail("-f converts the .csv files of a folder, and this is a file: leave out -f to "
                 "convert it alone.");
        else
            fail(ReasonNotAFile(first));
        return;
    }
    if (!pendingFile_.empty()) {
        OpenClick();
    } else if (folder) {
        if (params_.Has(pfContinue))
            fail("this is a folder: add -f to convert its .csv files.");
    } else {
        fail(ReasonNotAFile(first));
    }
}

void TMainFlow::RunFolderBatch(const std::string& folder)
{
    std::vector<std::string> files = ListCsvFiles(folder);
    if (files.empty()) {
        // Nothing failed: there was nothing to do, which the exit status tells apart.
        nothingToDo_ = true;
        host_.ShowError(folder + ": no .csv file in this folder, so there is nothing to convert.");
        return;
    }
    state_.lowerTab = 1;
    Changed();
    const size_t n = files.size();
    for (size_t i = 0; i < n; ++i) {
        AppendInfoLog(std::to_string(i + 1) + "/" + std::to_string(n) + " " + files[i]);
        state_.page = pgTextPreview;
        params_.Set(pfContinue);
        files_.current_file = files[i];
        try {
            OpenFile(files[i]);
        } catch (const std::exception& e) {
            ReportException(e);
        }
    }
}

// ---------------------------------------------------------------- Viewer

std::string TMainFlow::FindPlotvue()
{
    // Without a display nobody can choose the viewer: the run says once what it looked for and
    // why that failed, or, when nothing is set, how to set it.
    if (!host_.Interactive()) {
        const std::string kept = "\"app\" of section \"Plotvue\" in " + folders_.settings + "tabulor.ini";
        std::string text = files_.current_file + ": " + msg::kPlotvueNotFound;
        if (viewerRegisteredFault_.empty() && viewerKeptFault_.empty()) {
            text += std::string(" To have results opened in it, make it the desktop's default "
                                "application for .dcv files (xdg-mime default NAME.desktop ") +
                    kDcvMimeType + ") or write its path as " + kept + ".";
        } else {
            text += viewerRegisteredFault_.empty()
                        ? std::string(" No application is registered for .dcv files on this desktop (") +
                              kDcvMimeType + ")."
                        : " " + viewerRegisteredFault_ + ".";
            text += viewerKeptFault_.empty() ? " No path is kept as " + kept + "."
                                             : " " + kept + " names " + viewerKeptFault_ + ".";
        }
        if (!viewerMissingTold_)
            host_.ShowWarning(text);
        viewerMissingTold_ = true;
        return std::string();
    }
    if (!host_.AskYesNo(msg::kPlotvueNotFound))
        return std::string();
    TFileDialogRequest req;
    req.title = "Plotvue";
    req.filter = "Plotvue|plotvue*;Plotvue*|all files|*";
    std::optional<std::string> chosen = host_.AskOpenFile(req);
    if (!chosen)
        return std::string();
    ini_->WriteString("Plotvue", "app", *chosen);
    return *chosen;
}

void TMainFlow::PlotvueClick(bool checked)
{
    state_.plotvue = checked;
    savedPlotvue_ = checked;
    // Without a display the viewer is looked for when there is a result to open.
    if (checked && host_.Interactive() && !FileExists(viewer_.program))
        viewer_ = TViewerCommand{FindPlotvue(), {}, {}};
    Changed();
}

void TMainFlow::StartViewer()
{
    if (!FileExists(viewer_.program))
        viewer_ = TViewerCommand{FindPlotvue(), {}, {}};
    if (viewer_.program.empty())
        return;
    std::string reason;
    if (host_.LaunchViewer(viewer_, files_.current_file, reason))
        return;
    const std::string text = std::string(msg::kViewerNotStarted) + " " + viewer_.program + ": " + reason;
    // The file was written: without a display this is a warning that names it, and the run
    // still succeeds.
    if (host_.Interactive())
        host_.ShowError(text);
    else
        host_.ShowWarning(files_.current_file + ": " + text);
}

// ---------------------------------------------------------------- Settings files

void TMainFlow::SaveIni(bool full)
{
    auto& items = state_.timeformats;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const std::string& s) { return TrimBlanks(s).empty(); }),
                items.end());
    TIniFile& ini = *ini_;
    SaveSettingsPage(full);
    if (!files_.data_dir.empty())
        ini.WriteString("MISC", "datapath", files_.data_dir);
    if (full) {
        ini.WriteBool("MISC", "ExecPlotvue", savedPlotvue_);
        ini.WriteBool("MISC", "AppTerminate", savedPlotvueClose_);
    }
    const TWindowPlacement& p = state_.placement;
    ini.WriteInteger("FORM", "formtop", p.top);
    ini.WriteInteger("FORM", "formleft", p.left);
    ini.WriteInteger("FORM", "formheigtht", p.height);
    ini.WriteInteger("FORM", "formwidth", p.width);
    ini.WriteInteger("FORM", "formwindowstate", p.state);
}

void TMainFlow::NoteUntouchedPage()
{
    untouched_ = {state_.timeformatText, state_.datacolumns, state_.expand,
                  state_.startRow,       state_.endRow,      state_.descRow};
}

void TMainFlow::FormatChosenByHand()
{
    formatsByHand_ = true;
    untouched_.timeformat.reset();
    if (state_.timeformatText == optionFormat_)
        optionFormat_.clear();
}

void TMainFlow::SaveSettingsPage(bool full)
{
    // Without options every value is the user's; with them only what differs from what the
    // start-up and the options left.
    const bool all = !commandLineRun_;
    const TUntouchedPage& u = untouched_;
    std::vector<std::string> items = state_.timeformats;
    if (!all) {
        if (!formatsByHand_)
            items.clear();
        else if (!optionFormat_.empty())
            std::erase(items, optionFormat_);
    }
    if (!items.empty())
        WriteTextLines(folders_.settings + "timeformat.lst", items);

    TIniFile& ini = *ini_;
    // A window closed before any format was chosen must not forget the last conversion's one,
    // which "Last setting" brings back.
    if ((full || !state_.timeformatText.empty()) &&
        (all || !u.timeformat || state_.timeformatText != *u.timeformat))
        ini.WriteString("MISC", "timeformat", state_.timeformatText);
    if (!state_.datacolumns.empty() && (all || state_.datacolumns != u.datacolumns))
        ini.WriteString("MISC", "datacolumns", state_.datacolumns);
    if (!state_.expand.empty() && (all || state_.expand != u.expand))
        ini.WriteString("MISC", "expand", state_.expand);
    if ((full || state_.startRow > 0) && (all || state_.startRow != u.startRow))
        ini.WriteInteger("MISC", "startrow", state_.startRow);
    if ((full || state_.endRow > 0) && (all || state_.endRow != u.endRow))
        ini.WriteInteger("MISC", "endrow", state_.endRow);
    if ((full || state_.descRow > 0) && (all || state_.descRow != u.descRow))
        ini.WriteInteger("MISC", "descrow", state_.descRow);
}

void TMainFlow::CloseQuery()
{
    SaveIni(false);
    recent_.Save(folders_.settings + "dir.cfg");
    engine_.FreeRows();
    expandUndo_.Clear();
}

}  // namespace tabulor
