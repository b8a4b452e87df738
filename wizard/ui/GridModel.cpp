/*
 * Shows a TDataGrid as a Qt table model without the grid's row 0 and column 0. Those become the
 * header texts when fixedHeaders is set, and line numbers otherwise. Cell text is read from the
 * grid each time it is asked for, and edits go back into the grid as UTF-8. An index from model
 * row to outline node drives the header arrows and NodeAt. IndexNodes rebuilds it inside a model
 * reset whenever the grid or its layout changes.
 */
#include "wizard/ui/GridModel.h"

#include <QApplication>
#include <QStyle>

#include "platform/DataGrid.h"

namespace tabulor {

TGridModel::TGridModel(TDataGrid* grid, bool fixedHeaders, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), fixedHeaders_(fixedHeaders)
{
    IndexNodes();
}

void TGridModel::SetGrid(TDataGrid* grid)
{
    beginResetModel();
    grid_ = grid;
    IndexNodes();
    endResetModel();
}

void TGridModel::Reload()
{
    beginResetModel();
    IndexNodes();
    endResetModel();
}

void TGridModel::IndexNodes()
{
    // A node on grid row R is keyed by model row R - 1, since the model drops grid row 0.
    nodeOfRow_.clear();
    if (!grid_)
        return;
    const auto& nodes = grid_->Layout().Nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodeOfRow_.emplace(nodes[i].Row - 1, i);
}

TGridNode* TGridModel::NodeAt(int row) const
{
    auto it = nodeOfRow_.find(row);
    // The stored index is checked against the current node list, so an index left over from an
    // earlier layout yields null rather than reading outside the list.
    if (!grid_ || it == nodeOfRow_.end() || it->second >= grid_->Layout().Nodes.size())
        return nullptr;
    return &grid_->Layout().Nodes[it->second];
}

int TGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !grid_)
        return 0;
    // A grid with only its header row, or no rows at all, gives 0 model rows, never a negative
    // count.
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
    // Put together afresh for each request: the view asks only for the cells it shows.
    std::string scratch;
    std::string_view text = grid_->Cell(GridCol(index), GridRow(index), scratch);
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (role == Qt::DisplayRole)
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DecorationRole && orientation == Qt::Vertical) {
        const TGridNode* node = NodeAt(section);
        if (!node)
            return QVariant();
        // A closed node shows a right arrow on its row header and an open node a down arrow.
        return QApplication::style()->standardIcon(node->Collapsed ? QStyle::SP_ArrowRight : QStyle::SP_ArrowDown);
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    if (!grid_ || !fixedHeaders_)
        return section + 1;
    std::string scratch;
    // The header texts are grid row 0 for columns and grid column 0 for rows, one past the model
    // section.
    std::string_view text = orientation == Qt::Horizontal ? grid_->Cell(section + 1, 0, scratch)
                                                          : grid_->Cell(0, section + 1, scratch);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Cells can be edited only when the grid has fixed headers, and setData checks the same
    // condition.
    if (fixedHeaders_ && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!grid_ || !index.isValid() || role != Qt::EditRole || !fixedHeaders_)
        return false;
    QByteArray utf8 = value.toString().toUtf8();
    // The edited text is stored in the grid as UTF-8. Only the changed cell is then reported to
    // the view.
    grid_->SetCell(GridCol(index), GridRow(index), std::string_view(utf8.constData(), size_t(utf8.size())));
    emit dataChanged(index, index, {role});
    return true;
}

}  // namespace tabulor
