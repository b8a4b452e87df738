#include "wizard/ui/GridModel.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

#include "platform/DataGrid.h"

namespace tabulor {

TGridModel::TGridModel(TDataGrid* grid, bool fixedHeaders, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), fixedHeaders_(fixedHeaders)
{
}

void TGridModel::SetGrid(TDataGrid* grid)
{
    beginResetModel();
    grid_ = grid;
    endResetModel();
}

void TGridModel::Reload()
{
    beginResetModel();
    endResetModel();
}

int TGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !grid_)
        return 0;
    int n = grid_->RowCount() - 1;
    return n > 0 ? n : 0;
}

int TGridModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !grid_)
        return 0;
    int n = grid_->ColCount() - 1;
    return n > 0 ? n : 0;
}

QVariant TGridModel::data(const QModelIndex& index, int role) const
{
    if (!grid_ || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    std::string_view text = grid_->Cell(GridCol(index), GridRow(index));
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (role == Qt::DisplayRole)
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (!grid_ || !fixedHeaders_)
        return section + 1;
    std::string_view text = orientation == Qt::Horizontal ? grid_->Cell(section + 1, 0)
                                                          : grid_->Cell(0, section + 1);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (fixedHeaders_ && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!grid_ || !index.isValid() || role != Qt::EditRole || !fixedHeaders_)
        return false;
    QByteArray utf8 = value.toString().toUtf8();
    grid_->SetCell(GridCol(index), GridRow(index), std::string_view(utf8.constData(), size_t(utf8.size())));
    emit dataChanged(index, index, {role});
    return true;
}

void ShowGridLayout(QTableView& view, const TGridLayout& layout)
{
    view.clearSpans();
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
    // A node's group is the rows below the node's row: grid rows Row + 1 to Row + Span - 1.
    for (const TGridNode& n : layout.Nodes) {
        if (!n.Collapsed)
            continue;
        for (int r = std::max(n.Row, 0); r < std::min(n.Row + n.Span - 1, modelRows); ++r)
            view.setRowHidden(r, true);
    }
}

}  // namespace tabulor
