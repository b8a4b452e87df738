#pragma once
#include <string>
#include <vector>

namespace tabulor {

// The dialogs' state and buttons without widgets. The window shows a dialog bound to one of these;
// tests press the buttons directly.

// "Select": text file or workbook, for a file whose extension does not tell.
class TSelectFileTypeDialog {
public:
    static constexpr int kNone = -1, kText = 0, kExcel = 1;
    void Show() { answer_ = kNone; }  // the radio group keeps its previous selection
    void Click(int index) { selected_ = index; answer_ = index; }
    void Continue() { answer_ = selected_; }
    int Answer() const { return answer_; }
    int Selected() const { return selected_; }

private:
    int answer_ = kNone;
    int selected_ = kNone;
};

// "External columns description": the channel names, one line per table column.
class TEditDescDialog {
public:
    static constexpr int kModeExportedLine = 1, kModeList = 2;
    enum class Result { None, Abort, Yes };

    int lineno = -1;                  // exported preview line, 1..100; -1 when abandoned
    std::string line;                 // that line's text
    std::vector<std::string> sl_desc; // the edited descriptions
    int mode = kModeExportedLine;
    std::string filename;             // the input file, for the ".dde" dialogs

    std::vector<std::string> memo;    // the editor's lines

    void Show();
    void TrimLines();
    bool LoadFromFile(const std::string& path);  // replaces the memo
    bool SaveToFile(const std::string& path) const;
    void Back();
    void Continue();
    Result result() const { return result_; }

    bool HasDescriptions() const { return !sl_desc.empty(); }
    // The folder and proposed name of the ".dde" dialogs.
    std::string DdeFolder() const;
    std::string DdeProposedName() const;

private:
    Result result_ = Result::None;
};

// "Format Setting": the date-time format list.
class TFormatSettingDialog {
public:
    int line = -1;                   // index of the chosen format after Apply, -1 none
    bool applied = false;            // Apply closed the dialog (Cancel leaves the list alone)
    std::vector<std::string> memo;
    std::string folder;              // where "Read" and "Save" open: the settings folder

    // The memo gets the combo's items without later duplicates (ignoring case).
    void Show(const std::vector<std::string>& comboItems);
    // Cleans the memo (trimmed, no blank lines, no later duplicates) and notes the format of the
    // caret's line (0-based; out of range: none). Returns the new combo list.
    std::vector<std::string> Apply(int caretLine);
    bool Read(const std::string& path);
    bool Save(const std::string& path) const;
};

// Drops later duplicates, comparing ignoring ASCII case.
std::vector<std::string> RemoveLaterDuplicatesIgnoringCase(const std::vector<std::string>& items);

}  // namespace tabulor
