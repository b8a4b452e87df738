#pragma once
#include <string>
#include <vector>

namespace tabulor {

// The pages of the main window.
enum TPage : int { pgTextPreview = 0, pgWorkbookPreview = 1, pgSettings = 2, pgMaintenance = 3,
                   pgStart = 4 };

// What the input is: decided by the extension or by asking.
enum TInputKind : int { ikWorkbook = 0, ikText = 1, ikUndecided = 2 };

// The window's placement as the "FORM" section keeps it.
struct TWindowPlacement {
    int state = 0;  // 0 normal, 1 minimised, 2 maximised
    int top = 50;
    int left = 50;
    int height = 780;
    int width = 1000;
};

// Every control of the main window whose state the logic decides or reads. The window mirrors it
// and writes the user's edits back into it.
struct TMainState {
    int page = pgStart;
    std::string caption = "Tabulor";
    std::string statusText;

    bool backVisible = false;
    bool continueVisible = false;
    bool removeDescVisible = false;   // "Discard external editing of description"
    bool showDescEditorVisible = true;
    bool insertDescVisible = true;
    bool insertDescEnabled = false;

    bool plotvue = false;             // "Open imported file in Plotvue"
    bool plotvueClose = false;        // "Close after import"

    // Text preview page.
    bool editEnabled = false;         // "&Editing enable"
    std::string lineLabel = "Line 1";
    int gotoLine = 1;
    int gotoLineMax = 1;
    int descLine = 1;                 // 1..100

    // Settings page.
    std::vector<std::string> timeformats;
    std::string timeformatText;
    std::string datacolumns;
    std::string expand;
    int descRow = 0;
    int startRow = 0;
    int endRow = 0;

    // Recent folders combo: display texts; the full paths are in the recent-folder list.
    std::vector<std::string> recentDisplay;
    int recentIndex = -1;

    // Lower panel: 0 "Help", 1 "Info".
    int lowerTab = 0;
    std::string helpFile;             // the page shown, a full path; empty: none yet
    std::vector<std::string> infoLog;

    // Workbook preview.
    int activeSheet = 0;

    // The data grid's current cell, dragged cell and right-clicked cell (column, row).
    int currentCol = 1, currentRow = 1;
    int dragCol = -1, dragRow = -1;
    int menuCol = -1, menuRow = -1;

    TWindowPlacement placement;
};

}  // namespace tabulor
