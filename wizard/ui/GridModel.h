#pragma once
#include <QAbstractTableModel>

namespace tabulor {

class TDataGrid;

// A view of the grid storage: no copy of the cells, so a million rows show at once. With fixed
// headers, grid row 0 and column 0 (the wizard's numbers) become the view's header sections and
// model cell (r, c) is grid cell (c + 1, r + 1).
class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TGridModel(TDataGrid* grid, bool fixedHeaders, QObject* parent = nullptr);

    void SetGrid(TDataGrid* grid);
    // Call after the grid changed behind the model's back.
    void Reload();

    int GridCol(const QModelIndex& index) const { return index.column() + offset_; }
    int GridRow(const QModelIndex& index) const { return index.row() + offset_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    TDataGrid* grid_;
    int offset_;
};

}  // namespace tabulor
