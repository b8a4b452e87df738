/*
 * Holds the widget-free logic of the description and format dialogs. Show fills the memo from the
 * owner's fields, and the buttons clean the memo and write it back. Afterwards the window or tests
 * read result(), line and applied. Duplicates are compared with ASCII case folding, and the first
 * spelling is kept.
 */
#include "wizard/SmallDialogs.h"

#include "platform/AppFolders.h"
#include "platform/AsciiText.h"
#include "platform/IniFile.h"

namespace tabulor {

std::vector<std::string> RemoveLaterDuplicatesIgnoringCase(const std::vector<std::string>& items)
{
    std::vector<std::string> out;
    // Each item is compared with every kept one, so {"hh:nn", "HH:NN", "ss"} gives {"hh:nn",
    // "ss"}.
    for (const auto& it : items) {
        bool seen = false;
        for (const auto& o : out)
            if (SameTextAscii(o, it)) {
                seen = true;
                break;
            }
        if (!seen)
            out.push_back(it);
    }
    return out;
}

void TEditDescDialog::Show()
{
    result_ = Result::None;
    memo.clear();
    // Exported-line mode edits just the one preview line, and list mode edits the current
    // descriptions.
    if (mode == kModeExportedLine)
        memo.push_back(line);
    else
        memo = sl_desc;
}

void TEditDescDialog::TrimLines()
{
    for (auto& l : memo)
        l = std::string(TrimBlanks(l));
}

bool TEditDescDialog::LoadFromFile(const std::string& path)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(path, lines))
        return false;
    memo = std::move(lines);
    return true;
}

bool TEditDescDialog::SaveToFile(const std::string& path) const { return WriteTextLines(path, memo); }

void TEditDescDialog::Back()
{
    line.clear();
    // Only exported-line mode discards the descriptions; list mode keeps them.
    if (mode == kModeExportedLine)
        sl_desc.clear();
    result_ = Result::Abort;
}

void TEditDescDialog::Continue()
{
    // Trailing blank lines are dropped. An all-blank memo keeps the previous descriptions while
    // still reporting Yes.
    while (!memo.empty() && TrimBlanks(memo.back()).empty())
        memo.pop_back();
    if (!memo.empty())
        sl_desc = memo;
    result_ = Result::Yes;
}

std::string TEditDescDialog::DdeFolder() const { return ExtractFilePath(filename); }

std::string TEditDescDialog::DdeProposedName() const
{
    return ExtractFileName(ChangeFileExt(filename, ".dde"));
}

void TFormatSettingDialog::Show(const std::vector<std::string>& comboItems)
{
    line = -1;
    applied = false;
    memo = RemoveLaterDuplicatesIgnoringCase(comboItems);
}

std::vector<std::string> TFormatSettingDialog::Apply(int caretLine)
{
    line = -1;
    applied = true;
    if (!memo.empty()) {
        std::string noted;
        // The caret's format is noted before cleaning, because trimming and dropping lines shift
        // the indexes.
        if (caretLine >= 0 && size_t(caretLine) < memo.size())
            noted = memo[size_t(caretLine)];
        std::vector<std::string> cleaned;
        for (const auto& l : memo) {
            std::string t(TrimBlanks(l));
            if (!t.empty())
                cleaned.push_back(t);
        }
        memo = RemoveLaterDuplicatesIgnoringCase(cleaned);
        // For example, the caret on index 3 of {"a", "", "b", "A"} notes "A". Cleaning gives {"a",
        // "b"}, and "A" matches "a", so line is 0.
        if (!memo.empty() && !noted.empty())
            for (size_t i = 0; i < memo.size(); ++i)
                if (SameTextAscii(memo[i], noted)) {
                    line = int(i);
                    break;
                }
    }
    return memo;
}

bool TFormatSettingDialog::Read(const std::string& path)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(path, lines))
        return false;
    memo = std::move(lines);
    return true;
}

bool TFormatSettingDialog::Save(const std::string& path) const { return WriteTextLines(path, memo); }

}  // namespace tabulor
