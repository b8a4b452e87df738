#pragma once
#include <QAbstractTableModel>

#include <cstddef>
#include <unordered_map>

namespace tabulor {

class TDataGrid;
struct TGridNode;

// A view of the grid storage: no copy of the cells, so a million rows show at once. Grid row 0
// and column 0 are never cells of the view: model cell (r, c) is grid cell (c + 1, r + 1), the
// table's first row and column, as the grid import places them. With fixed headers (the data
// grid) the view's header sections show grid row 0 and column 0, the wizard's numbers, and the
// cells are editable; without them (the workbook preview) the sections count from 1, so a sheet's
// column has the same number in the preview as on the settings page. A row that is an outline
// node shows in its header whether the node is open or closed.
class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TGridModel(TDataGrid* grid, bool fixedHeaders, QObject* parent = nullptr);

    void SetGrid(TDataGrid* grid);
    TDataGrid* Grid() const { return grid_; }
    // Call after the grid changed behind the model's back.
    void Reload();

    // The outline node whose row is model row `row` (grid row row + 1), or null.
    TGridNode* NodeAt(int row) const;
    // Call after the node of model row `row` was opened or closed.
    void NodeToggled(int row) { emit headerDataChanged(Qt::Vertical, row, row); }

    int GridCol(const QModelIndex& index) const { return index.column() + 1; }
    int GridRow(const QModelIndex& index) const { return index.row() + 1; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    void IndexNodes();

    TDataGrid* grid_;
    bool fixedHeaders_;
    std::unordered_map<int, std::size_t> nodeOfRow_;  // model row -> index in the layout's nodes
};

}  // namespace tabulor
