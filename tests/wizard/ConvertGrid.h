#pragma once
// The settings page's conversion on a data grid that one of the roads filled: a date-time in
// column 1 ("YYYY-MM-DD HH:NN:SS"), descriptions in row 1, data from row 2 to the last row.
// Returns the written ".dcv" bytes, so tests of several roads can compare them.
#include <gtest/gtest.h>

#include <string>

#include "ScriptHost.h"
#include "conversion/ScriptedHost.h"
#include "wizard/SettingsTools.h"

namespace tabulor::testing {

inline std::string ConvertGrid(TDataGrid& grid, const std::string& input, const std::string& output,
                               const std::string& dataColumns = "2-4") {
    NumberTableHeaders(grid);
    TConversionSettings settings;
    settings.timeformat = "1YYYY-MM-DD HH:NN:SS";
    settings.datacolumns = dataColumns;
    settings.descrow = 1;
    settings.start_row = 2;
    settings.end_row = grid.RowCount() - 1;
    settings.currentYear = 2024;
    TWizardFiles files{input, ExtractFilePath(output)};
    TParams params;
    ScriptedHost host;
    host.saveAnswer = output;
    TConversionEngine engine;
    EXPECT_EQ(engine.data_to_file(grid, settings, files, params, host), 1) << input;
    for (const auto& e : host.errors) ADD_FAILURE() << input << ": " << e;
    return Slurp(output);
}

}  // namespace tabulor::testing
