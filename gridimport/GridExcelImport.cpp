#include "gridimport/GridExcelImport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "Core/NumFmtCompiled.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/model/SST.h"
#include "gridimport/GridCellText.h"
#include "gridimport/MergedRangeFinder.h"

namespace tabulor {

namespace {

// A string of the shared-string table as a number format shows it: its frame (the literal texts
// that the format's text section puts around the string), numbered. The frame decides the text,
// not the XF or the format: a workbook may give each cell an XF of its own, and many formats
// (conditions, number sections) share one text section.
struct TSharedTextKey {
    const TSSTEntry* entry;
    std::size_t frame;
    bool operator==(const TSharedTextKey&) const = default;
    struct Hash {
        std::size_t operator()(const TSharedTextKey& k) const {
            return std::hash<const void*>()(k.entry) ^ (k.frame * 0x9E3779B97F4A7C15u);
        }
    };
};

// The texts that cells of the shared-string table show in one grid: each string once, as the
// grid's base for composing, and for each frame it is shown in, a composed text of a few parts
// and the frame's own bytes. Holds no copy of a string per format or per cell.
class TSharedTexts {
public:
    // The handle of the text `entry` shows in `format`, null when the entry holds no string
    // (its cells then go in as the others do). The entry's string is read from the file once.
    const int* Find(const TSSTEntry* entry, const TCell& cell, const TCellList& cells, const TCompiledFormat& format,
                    TDataGrid& grid) {
        auto [base, fresh] = bases_.try_emplace(entry, TBase{});
        if (fresh) {
            cell.GetValue(cells, value_);
            if (!value_.IsString()) return nullptr;
            const std::u16string& s = value_.Text.Value;
            GridTextBaseInto(s, text_);
            base->second.handle = grid.AddSharedText(text_);
            base->second.edges = GridTextBaseOf(s, text_);
            base->second.runs = value_.Text.RTFRunCount() > 0;
        }
        if (base->second.handle < 0) return nullptr;
        auto [known, added] = shown_.try_emplace(TSharedTextKey{entry, FrameOf(format, base->second.runs)}, -1);
        if (added) known->second = Compose(base->second, frames_[known->first.frame], grid);
        return &known->second;
    }

private:
    struct TBase {
        int handle = -1;  // -1: not a string
        bool runs = false;
        // Its text stays where the grid keeps it, and is read from there for each frame.
        TGridTextBase edges;
    };

    std::size_t FrameOf(const TCompiledFormat& format, bool runs) {
        auto [known, fresh] = frameOfFormat_.try_emplace(std::make_pair(&format, runs), 0);
        if (!fresh) return known->second;
        // A string with formatting runs shows as it is unless the format has a text section of
        // its own, as the rendering of cells decides.
        if (runs && !format.Sections().HasOwnTextSection()) frame_.assign(2, std::u16string());
        else format.StringFrame(frame_);
        // Frames are told apart by their texts, each with its length before it.
        std::u16string key;
        for (const std::u16string& literal : frame_) {
            key += static_cast<char16_t>(literal.size() & 0xFFFF);
            key += static_cast<char16_t>(literal.size() >> 16);
            key += literal;
        }
        auto [id, added] = frameIds_.try_emplace(std::move(key), frames_.size());
        if (added) frames_.push_back(frame_);
        known->second = id->second;
        return id->second;
    }

    int Compose(const TBase& base, const std::vector<std::u16string>& frame, TDataGrid& grid) {
        TGridTextBase view = base.edges;
        view.Text = grid.SharedText(base.handle, text_);
        ComposeGridText(frame, view, composed_);
        const std::vector<TDataGrid::TTextPart>& parts = composed_.parts;
        if (parts.size() == 1 && parts[0].shared && parts[0].offset == 0 && parts[0].length == view.Text.size())
            return base.handle;
        return grid.AddComposedText(base.handle, composed_.own, parts);
    }

    struct TFormatHash {
        std::size_t operator()(const std::pair<const TCompiledFormat*, bool>& k) const {
            return std::hash<const void*>()(k.first) * 2 + k.second;
        }
    };
    std::unordered_map<TSharedTextKey, int, TSharedTextKey::Hash> shown_;
    std::unordered_map<const TSSTEntry*, TBase> bases_;
    // The file keeps its compiled formats while it imports, so their addresses stay theirs.
    std::unordered_map<std::pair<const TCompiledFormat*, bool>, std::size_t, TFormatHash> frameOfFormat_;
    std::unordered_map<std::u16string, std::size_t> frameIds_;
    std::vector<std::vector<std::u16string>> frames_;
    std::vector<std::u16string> frame_;
    TCellValue value_;
    std::string text_;
    TComposedGridText composed_;
};

}  // namespace

TImportOptions TImportOptions::Wizard() {
    TImportOptions o;
    o.Formulas = false;
    o.Images = false;
    o.Comments = false;
    o.CellFormatting = false;
    o.CellSizes = false;
    o.Hyperlinks = false;
    return o;
}

TDataGrid* TGridExcelImport::TargetGrid() const { return gridWorkbook_ ? currentGrid_ : dataGrid_; }

void TGridExcelImport::Import(const std::string& fileName, const std::u16string& sheetName) {
    TXlsFile file;
    file.Open(fileName);
    if (!sheetName.empty()) file.SetActiveSheetByName(sheetName);
    ImportFromFile(file);
}

void TGridExcelImport::ImportFromFile(TXlsFile& file) {
    ImportSheets(file);
    if (gridWorkbook_ && gridWorkbook_->SheetCount() > 0)
        gridWorkbook_->SelectSheet(ImportOptions.ActiveSheet ? file.GetActiveSheet() - 1 : 0);
}

void TGridExcelImport::ImportSheets(TXlsFile& file) {
    if (!dataGrid_ && !gridWorkbook_) throw std::runtime_error("There is no DataGrid attached.");
    const std::int32_t noted = file.GetActiveSheet();
    sheetCount_ = file.SheetCount();
    try {
        if (gridWorkbook_) {
            if (ImportOptions.ClearCells) gridWorkbook_->ClearSheets();
            for (std::int32_t i = 1; i <= sheetCount_; ++i) {
                progressSheet_ = i;
                file.SetActiveSheet(i);
                currentGrid_ = &gridWorkbook_->AddSheet(Utf16ToUtf8(file.GetActiveSheetName()));
                ImportSheet(file);
            }
        } else {
            progressSheet_ = noted;
            ImportSheet(file);
        }
    } catch (...) {
        currentGrid_ = nullptr;
        if (noted >= 1) file.SetActiveSheet(noted);
        throw;
    }
    currentGrid_ = nullptr;
    file.SetActiveSheet(noted);
}

void TGridExcelImport::ImportSheet(TXlsFile& file) {
    TDataGrid* grid = TargetGrid();
    if (!grid) throw std::runtime_error("There is no DataGrid attached.");
    const TLocationOptions& loc = LocationOptions;
    if (ImportOptions.ClearCells) {
        const int rows = grid->RowCount(), cols = grid->ColCount();
        grid->ClearAll();
        grid->SetRowCount(rows);
        grid->SetColCount(cols);
    }
    if (ImportOptions.PrintOptions) grid->Layout().PrintLandscape = file.GetPrintLandscape();

    // Rows and columns of formatted blank cells after the data are not part of the sheet.
    const std::int32_t rows = file.GetUsedRowCountOfSheet(file.GetActiveSheet());
    const std::int32_t cols = file.GetUsedColCountOfSheet(file.GetActiveSheet());
    // Row 0 and column 0 of the grid are its fixed header.
    constexpr std::int32_t kFixed = 1;
    if (ImportOptions.ResizeGrid) {
        const std::int64_t needRows = std::int64_t(rows) - loc.XlsStartRow() + 1 + loc.GridStartRow();
        const std::int64_t needCols = std::int64_t(cols) - loc.XlsStartCol() + 1 + loc.GridStartCol();
        if (needRows > kFixed) grid->SetRowCount(static_cast<int>(needRows));
        if (needCols > kFixed) grid->SetColCount(static_cast<int>(needCols));
    }
    const std::int32_t lastRow =
        static_cast<std::int32_t>(std::min<std::int64_t>(rows, std::int64_t(grid->RowCount()) + loc.XlsStartRow() - loc.GridStartRow() - 1));
    const std::int32_t lastCol =
        static_cast<std::int32_t>(std::min<std::int64_t>(cols, std::int64_t(grid->ColCount()) + loc.XlsStartCol() - loc.GridStartCol() - 1));
    const std::int32_t rowShift = loc.GridStartRow() - loc.XlsStartRow();
    const std::int32_t colShift = loc.GridStartCol() - loc.XlsStartCol();

    // Cells covered by a merged range but not its top-left one stay empty; the range itself,
    // clipped to the grid, becomes merged grid cells. When ranges overlap, the first one holding
    // a cell is the cell's range.
    const std::vector<TXlsCellRange> merges = file.MergedRanges();
    // One finder for both questions: it holds a tree over every column of the sheet.
    TMergedRangeFinder finder(merges);
    auto covered = [&merges, &finder](std::int32_t r, std::int32_t c) {
        const std::int32_t i = finder.RangeAt(r, c);
        return i >= 0 && !(r == merges[static_cast<std::size_t>(i)].Top && c == merges[static_cast<std::size_t>(i)].Left);
    };
    MergeGridCells(merges, finder, *grid, lastRow, lastCol);

    const bool plainNumbers = ImportOptions.IgnoreNumericFormat;
    // Buffers reused from cell to cell: a sheet has millions of them.
    TNumFmtOutput shown;
    std::string text;
    // A string of the shared-string table that several cells show goes into the grid once, and
    // its cells refer to it, or to a composed text of it and the literal texts of their format:
    // one long text in many cells, or in many formats, would otherwise fill the memory with copies.
    TSharedTexts sharedTexts;
    TCellValue value;
    for (std::int32_t r = loc.XlsStartRow(); r <= lastRow; ++r) {
        file.ForEachStoredCellOfRow(r, [&](const TCell& cell, const TCellList& cells) {
            const std::int32_t c = cell.GetCol() + 1, xf = cell.GetXF();
            if (c < loc.XlsStartCol() || c > lastCol) return;
            if (!merges.empty() && covered(r, c)) return;
            const TSSTEntry* entry = cell.IsInlineNumber() || cell.IsRK() ? nullptr : cell.GetSSTEntry();
            if (entry && entry->Refs > 1) {
                if (const int* text = sharedTexts.Find(entry, cell, cells, file.NumberFormatOfXF(xf), *grid)) {
                    grid->SetCellShared(c + colShift, r + rowShift, *text);
                    return;
                }
            }
            cell.GetValue(cells, value);
            if (value.IsEmpty()) return;
            // A plain number whose format can show no date or time goes in as a number: what
            // its format would show is never used, so it is not rendered.
            if (plainNumbers && value.IsNumber() && std::isfinite(value.Number) &&
                !file.NumberFormatOfXF(xf).MayShowDateOrTime()) {
                grid->SetCellNumber(c + colShift, r + rowShift, value.Number);
                return;
            }
            file.RenderCell(value, xf, shown);
            if (plainNumbers) {
                TCellValue result;
                if (value.IsFormula()) result = TCellValue::FromFormulaValue(value.AsFormula().Result);
                const TCellValue& plain = value.IsFormula() ? result : value;
                if (plain.IsNumber() && !(shown.ShowsDate || shown.ShowsTime) && std::isfinite(plain.AsNumber())) {
                    grid->SetCellNumber(c + colShift, r + rowShift, plain.AsNumber());
                    return;
                }
            }
            GridTextInto(shown.Text, text);
            grid->SetCell(c + colShift, r + rowShift, text);
        });
        if (OnProgress)
            OnProgress(TExportProgressEventArgs{progressSheet_, sheetCount_, r - loc.XlsStartRow(), lastRow - loc.XlsStartRow()});
    }
    if (ImportOptions.Outlines) AddOutlineNodes(file, *grid, lastRow);
}

void TGridExcelImport::MergeGridCells(const std::vector<TXlsCellRange>& merges, TMergedRangeFinder& finder,
                                      TDataGrid& grid, std::int32_t lastRow, std::int32_t lastCol) const {
    if (merges.empty()) return;
    const TLocationOptions& loc = LocationOptions;
    // By top-left cell, row by row, as the grid keeps them. A range reaches the grid only from its
    // own top-left cell, so of two ranges over that cell only the first counts.
    std::vector<std::int32_t> ordered(merges.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i] = static_cast<std::int32_t>(i);
    auto byTopLeft = [&merges](std::int32_t a, std::int32_t b) {
        const TXlsCellRange &x = merges[static_cast<std::size_t>(a)], &y = merges[static_cast<std::size_t>(b)];
        return x.Top != y.Top ? x.Top < y.Top : x.Left < y.Left;
    };
    if (!std::is_sorted(ordered.begin(), ordered.end(), byTopLeft)) std::sort(ordered.begin(), ordered.end(), byTopLeft);
    std::vector<TGridMerge>& merged = grid.Layout().Merges;
    for (const std::int32_t i : ordered) {
        const TXlsCellRange& m = merges[static_cast<std::size_t>(i)];
        if (m.Top < loc.XlsStartRow() || m.Left < loc.XlsStartCol() || m.Top > lastRow || m.Left > lastCol) continue;
        if (finder.RangeAt(m.Top, m.Left) != i) continue;
        TGridMerge merge;
        merge.Col = m.Left + loc.GridStartCol() - loc.XlsStartCol();
        merge.Row = m.Top + loc.GridStartRow() - loc.XlsStartRow();
        merge.Width = std::min(m.Right, lastCol) - m.Left + 1;
        merge.Height = std::min(m.Bottom, lastRow) - m.Top + 1;
        if (merge.Width > 1 || merge.Height > 1) merged.push_back(merge);
    }
}

void TGridExcelImport::AddOutlineNodes(const TXlsFile& file, TDataGrid& grid, std::int32_t lastRow) const {
    const std::int32_t first = LocationOptions.XlsStartRow();
    if (lastRow < first) return;
    // The rows' levels once, rather than once for each of the seven levels.
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(lastRow - first + 1));
    bool any = false;
    for (std::int32_t r = first; r <= lastRow; ++r) {
        levels[static_cast<std::size_t>(r - first)] = static_cast<std::uint8_t>(file.GetRowOutlineLevel(r));
        any = any || levels[static_cast<std::size_t>(r - first)] != 0;
    }
    if (!any) return;
    auto level = [&levels, first](std::int32_t r) { return levels[static_cast<std::size_t>(r - first)]; };
    std::vector<TGridNode>& nodes = grid.Layout().Nodes;
    for (std::uint8_t l = 1; l <= 7; ++l) {
        for (std::int32_t a = first; a <= lastRow;) {
            if (level(a) != l) {
                ++a;
                continue;
            }
            std::int32_t end = a;  // one past the group's last row
            bool hidden = true;    // every row of the group: the spreadsheet shows it collapsed
            for (; end <= lastRow && level(end) >= l; ++end) hidden = hidden && file.GetRowHidden(end);
            // The node is the row above the group, numbered as in the file.
            nodes.push_back(TGridNode{a - 1, end - a + 1, hidden});
            a = end;
        }
    }
}

}  // namespace tabulor
