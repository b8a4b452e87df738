#include "wizard/ui/GridLayoutView.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <vector>

#include "platform/DataGrid.h"
#include "wizard/ui/GridModel.h"

namespace tabulor {

namespace {

// Model rows first to last (exclusive) of a node's group: grid rows Row + 1 to Row + Span - 1,
// one less as model rows, cut to the model.
struct TRowStretch {
    int first, last;
};
TRowStretch GroupRows(const TGridNode& node, int modelRows)
{
    return {std::max(node.Row, 0), std::min(node.Row + node.Span - 1, modelRows)};
}

// Rows hidden or shown one by one, with the header's updates off: while they are on, the header
// finds the place of every row after each one (a group of 100,000 rows took 8 s to hide).
class TManyRowsChange {
public:
    explicit TManyRowsChange(QTableView& view) : header_(*view.verticalHeader()), was_(header_.updatesEnabled())
    {
        header_.setUpdatesEnabled(false);
    }
    ~TManyRowsChange() { header_.setUpdatesEnabled(was_); }
    TManyRowsChange(const TManyRowsChange&) = delete;
    TManyRowsChange& operator=(const TManyRowsChange&) = delete;

private:
    QHeaderView& header_;
    bool was_;
};

}  // namespace

void ShowGridLayout(QTableView& view, const TGridLayout& layout)
{
    view.clearSpans();
    TManyRowsChange change(view);
    QHeaderView* rows = view.verticalHeader();
    if (rows->hiddenSectionCount() > 0)
        for (int r = 0; r < rows->count(); ++r)
            view.setRowHidden(r, false);
    const int modelRows = view.model() ? view.model()->rowCount() : 0;
    const int modelCols = view.model() ? view.model()->columnCount() : 0;
    // Model cell (r, c) is grid cell (c + 1, r + 1): the fixed header row and column are no
    // cells of the view, so a merge reaching into them loses that part.
    for (const TGridMerge& m : layout.Merges) {
        const int top = std::max(m.Row - 1, 0), left = std::max(m.Col - 1, 0);
        const int bottom = std::min(m.Row - 1 + m.Height, modelRows), right = std::min(m.Col - 1 + m.Width, modelCols);
        if (bottom - top >= 1 && right - left >= 1 && (bottom - top > 1 || right - left > 1))
            view.setSpan(top, left, bottom - top, right - left);
    }
    for (const TGridNode& n : layout.Nodes) {
        if (!n.Collapsed)
            continue;
        const TRowStretch group = GroupRows(n, modelRows);
        for (int r = group.first; r < group.last; ++r)
            view.setRowHidden(r, true);
    }
}

bool ToggleOutlineNode(QTableView& view, TGridModel& model, int row)
{
    TGridNode* node = model.NodeAt(row);
    if (!node)
        return false;
    node->Collapsed = !node->Collapsed;
    const TRowStretch group = GroupRows(*node, model.rowCount());
    if (group.first < group.last) {
        std::vector<bool> hidden(std::size_t(group.last - group.first), node->Collapsed);
        if (!node->Collapsed)
            for (const TGridNode& other : model.Grid()->Layout().Nodes) {
                if (&other == node || !other.Collapsed)
                    continue;
                const TRowStretch o = GroupRows(other, model.rowCount());
                for (int r = std::max(o.first, group.first); r < std::min(o.last, group.last); ++r)
                    hidden[std::size_t(r - group.first)] = true;
            }
        TManyRowsChange change(view);
        for (int r = group.first; r < group.last; ++r)
            view.setRowHidden(r, hidden[std::size_t(r - group.first)]);
    }
    model.NodeToggled(row);
    return true;
}

void ToggleNodesFromHeader(QTableView& view, TGridModel& model)
{
    QObject::connect(view.verticalHeader(), &QHeaderView::sectionDoubleClicked, &view,
                     [&view, &model](int section) { ToggleOutlineNode(view, model, section); });
}

}  // namespace tabulor
