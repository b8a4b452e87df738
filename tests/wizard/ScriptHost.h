#pragma once
// A window stand-in for the page-flow tests: message boxes are recorded, questions and dialogs are
// answered from a script the test sets up beforehand.
#include "wizard/MainFlow.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <vector>
#include <unistd.h>

namespace tabulor::testing {

struct TScriptHost : IWizardHost {
    std::vector<std::string> boxes;  // "error: ...", "information: ...", "warning: ...", ...
    std::deque<bool> yesNo;          // AskYesNo answers; default: No
    std::deque<bool> ignore;         // AskCancelIgnore answers; default: Cancel
    std::deque<std::optional<std::string>> openFiles, saveFiles;  // default: cancel
    std::vector<TFileDialogRequest> openRequests, saveRequests;
    // The separator dialog: each item is selected and Continue pressed in turn (a refused choice
    // shows its message and the next one is tried); siNone at the end, or an empty list, is Back.
    std::deque<int> separatorItems;
    bool removeMultiple = false;
    int fixedWidth = 0;
    std::string customText;
    std::deque<int> fileTypeClicks;  // radio item clicked before Continue; -1: closed unanswered
    std::function<void(TEditDescDialog&)> descEditor;
    std::function<void(TFormatSettingDialog&)> formatEditor;
    std::vector<std::pair<std::string, std::string>> launched;
    bool launchSucceeds = true;
    int closeCalls = 0;
    bool interactive = true;  // false: a run without a display
    std::vector<std::string> written;
    int gotoLine = 0;
    int gridChanges = 0;

    void ShowError(const std::string& t) override { boxes.push_back("error: " + t); }
    void ShowInformation(const std::string& t) override { boxes.push_back("information: " + t); }
    void ShowWarning(const std::string& t) override { boxes.push_back("warning: " + t); }
    bool AskCancelIgnore(const std::string& t) override
    {
        boxes.push_back("cancel/ignore: " + t);
        bool a = !ignore.empty() && ignore.front();
        if (!ignore.empty())
            ignore.pop_front();
        return a;
    }
    bool AskYesNo(const std::string& t) override
    {
        boxes.push_back("yes/no: " + t);
        bool a = !yesNo.empty() && yesNo.front();
        if (!yesNo.empty())
            yesNo.pop_front();
        return a;
    }
    std::optional<std::string> AskOpenFile(const TFileDialogRequest& r) override
    {
        openRequests.push_back(r);
        if (openFiles.empty())
            return std::nullopt;
        auto a = openFiles.front();
        openFiles.pop_front();
        return a;
    }
    std::optional<std::string> AskSaveFile(const TFileDialogRequest& r) override
    {
        saveRequests.push_back(r);
        if (saveFiles.empty())
            return std::nullopt;
        auto a = saveFiles.front();
        saveFiles.pop_front();
        return a;
    }
    int RunSeparatorDialog(TSeparatorDialogState& d, TSeparatorChoice& choice, bool autoContinue) override
    {
        if (autoContinue) {
            std::string error;
            if (auto c = SeparatorContinue(d, error)) {
                choice = *c;
                return c->delimiter;
            }
            boxes.push_back("error: " + error);
        }
        while (!separatorItems.empty()) {
            d.itemIndex = separatorItems.front();
            separatorItems.pop_front();
            d.removeMultiple = removeMultiple;
            d.fixedWidth = fixedWidth;
            d.customText = customText;
            std::string error;
            if (auto c = SeparatorContinue(d, error)) {
                choice = *c;
                return c->delimiter;
            }
            boxes.push_back("error: " + error);
        }
        return -2;
    }
    void RunFileTypeDialog(TSelectFileTypeDialog& d) override
    {
        int click = fileTypeClicks.empty() ? -1 : fileTypeClicks.front();
        if (!fileTypeClicks.empty())
            fileTypeClicks.pop_front();
        if (click >= 0) {
            d.Click(click);
            d.Continue();
        }
    }
    void RunDescEditor(TEditDescDialog& d) override
    {
        if (descEditor)
            descEditor(d);
    }
    void RunFormatEditor(TFormatSettingDialog& d) override
    {
        if (formatEditor)
            formatEditor(d);
    }
    void GridChanged(bool) override { ++gridChanges; }
    void GotoPreviewLine(int line) override { gotoLine = line; }
    void CloseWindow() override { ++closeCalls; }
    bool Interactive() const override { return interactive; }
    void FileWritten(const std::string& path) override { written.push_back(path); }
    bool LaunchViewer(const TViewerCommand& viewer, const std::string& file,
                      std::string& reason) override
    {
        if (!launchSucceeds)
            reason = "Exec format error";
        launched.emplace_back(viewer.program, file);
        return launchSucceeds;
    }
};

// A sheet list handed out by the fake workbook road.
struct TFakeWorkbooks : IWorkbookImport {
    std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>> book;
    bool fail = false;
    // Raised by ImportSheet when set: a fault that only the data grid's import meets.
    std::function<void()> sheetFailure;
    // Raised by ImportAll when set, in place of the plain "not a workbook".
    std::function<void()> openFailure;
    int importsAll = 0, importsSheet = 0;

    static void Fill(TDataGrid& g, const std::vector<std::vector<std::string>>& rows, int at)
    {
        size_t cols = 0;
        for (const auto& r : rows)
            cols = std::max(cols, r.size());
        g.ClearAll();
        g.SetRowCount(int(rows.size()) + at);
        g.SetColCount(int(cols) + at);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                g.SetCell(int(c) + at, int(r) + at, rows[r][c]);
    }
    void ImportAll(const std::string&, std::vector<TWorkbookSheet>& sheets, const Progress&) override
    {
        ++importsAll;
        if (openFailure)
            openFailure();
        if (fail)
            throw std::runtime_error("not a workbook");
        for (const auto& [name, rows] : book) {
            sheets.emplace_back();
            sheets.back().name = name;
            Fill(sheets.back().grid, rows, 1);  // as the real import places them
        }
    }
    void ImportSheet(const std::string& path, const std::string& sheet, TDataGrid& grid,
                     const Progress&) override
    {
        ++importsSheet;
        if (sheetFailure)
            sheetFailure();
        // As the real reader does, anything but a workbook fails.
        std::string ext = path.size() >= 5 ? path.substr(path.rfind('.')) : "";
        if (fail || (ext != ".xls" && ext != ".xlsx"))
            throw std::runtime_error("not a workbook");
        for (const auto& [name, rows] : book)
            if (name == sheet)
                Fill(grid, rows, 1);
    }
};

// A private settings, help and program folder per test.
struct TSandbox {
    std::string root;
    TAppFolders folders;
    TSandbox()
    {
        char tmpl[] = "/tmp/tabulor_flow_XXXXXX";
        root = ::mkdtemp(tmpl);
        folders.program = root + "/prog/";
        folders.settings = root + "/settings/Veltrinsoft/Tabulor/";
        folders.help = folders.settings + "Help/";
        std::filesystem::create_directories(folders.program);
        std::filesystem::create_directories(folders.help);
        std::filesystem::create_directories(root + "/data");
    }
    ~TSandbox() { std::filesystem::remove_all(root); }
    std::string Data(const std::string& name) const { return root + "/data/" + name; }
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::string p = Data(name);
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
};

// A little-endian value of a written file (this machine is little-endian, as the file is).
template <typename T>
T At(const std::string& bytes, size_t off)
{
    T v;
    std::memcpy(&v, bytes.data() + off, sizeof v);
    return v;
}

inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tabulor::testing
