#pragma once
#include <QAbstractListModel>

#include "platform/TextLines.h"

namespace tabulor {

// The text preview's lines as a list, read straight from the logic's views over the file's
// buffer: a million lines show at once, where a text document would first lay every line out.
class TPreviewModel : public QAbstractListModel {
    Q_OBJECT
public:
    TPreviewModel(const TTextLines* lines, QObject* parent)
        : QAbstractListModel(parent), lines_(lines)
    {
    }
    void Reload()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(lines_->size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= lines_->size())
            return QVariant();
        std::string_view l = (*lines_)[size_t(index.row())];
        return QString::fromUtf8(l.data(), qsizetype(l.size()));
    }

private:
    const TTextLines* lines_;
};

}  // namespace tabulor
