/*
 * A scripted IConversionHost and a gtest fixture let conversion tests drive the engine without a
 * user. The host answers the save dialog from saveAnswer and appends every error, log line, recent
 * folder and save request to public vectors that tests inspect afterwards. ConversionFixture gives
 * each test its own folder under the temp directory, points the wizard files at "data.csv" there,
 * and pins the current year and the engine's clock. Tests fill grid_, settings_ and params_, then
 * call Run or Convert, which hand all five members to data_to_file; TearDown deletes the folder.
 */
#pragma once
// A conversion host that answers from a script and records what the engine reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/DataGrid.h"
#include "conversion/ConversionEngine.h"
#include "conversion/Params.h"

namespace tabulor::testing {

struct ScriptedHost : IConversionHost {
    std::optional<std::string> saveAnswer;  // nothing: the user cancels
    std::vector<std::string> errors, log, recent, saveRequests;
    int previewLines = 0;
    int previewLine = -1;
    bool progressHidden = false;

    std::optional<std::string> AskSaveFile(const std::string& folder, const std::string& name) override
    {
        // Each request is recorded as "folder|name" before answering, so a test can check what the
        // engine proposed even when saveAnswer holds nothing and the dialog counts as cancelled.
        saveRequests.push_back(folder + "|" + name);
        return saveAnswer;
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void AppendInfoLog(const std::string& line) override { log.push_back(line); }
    void AddRecentFolder(const std::string& folder) override { recent.push_back(folder); }
    int PreviewLineCount() const override { return previewLines; }
    void SetPreviewLine(int line) override { previewLine = line; }
    void ProgressHide() override { progressHidden = true; }
};

// A grid from rows of cells, with the header row and column the wizard adds.
inline void FillGrid(TDataGrid& g, const std::vector<std::vector<std::string>>& rows)
{
    // cols is the widest row, so shorter rows leave their trailing cells unset.
    std::size_t cols = 0;
    for (const auto& r : rows)
        cols = std::max(cols, r.size());
    // ClearAll runs first so that a grid reused between calls keeps none of its earlier cells.
    g.ClearAll();
    g.SetColCount(static_cast<int>(cols) + 1);
    g.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        g.SetCellInt(0, static_cast<int>(r) + 1, static_cast<long long>(r) + 1);
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            g.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
    }
    for (std::size_t c = 1; c <= cols; ++c)
        g.SetCellInt(static_cast<int>(c), 0, static_cast<long long>(c));
}

// A conversion in a folder of its own: the input "data.csv" there, the save dialog answering
// "out.dcv", two-digit years around 2026 and a pinned creation time.
class ConversionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name joins the suite and test names, so tests never share a folder;
        // remove_all first clears anything already at that path.
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("tabulor_conv_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        files_.current_file = (dir_ / "data.csv").string();
        files_.data_dir = dir_.string() + "/";
        host_.saveAnswer = (dir_ / "out.dcv").string();
        settings_.currentYear = 2026;
        engine_.SetClock([] { return 44000.5; });
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    int Run() { return engine_.data_to_file(grid_, settings_, files_, params_, host_); }
    int Convert(const std::string& output)
    {
        // Convert only changes the save dialog's answer; everything else comes from the fixture's
        // members as they stand.
        host_.saveAnswer = output;
        return Run();
    }

    std::filesystem::path dir_;
    TDataGrid grid_;
    TConversionSettings settings_;
    TWizardFiles files_;
    TParams params_;
    ScriptedHost host_;
    TConversionEngine engine_;
};

}  // namespace tabulor::testing
