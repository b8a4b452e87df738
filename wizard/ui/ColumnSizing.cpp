/*
 * Chooses column widths for a table view from text widths measured on a sample of its rows. The
 * sample is the leading rows, rows at even steps through the rest, and the last row. Each column
 * becomes as wide as the widest of its header and its sampled cells, each with its own font and
 * margins, plus a fixed padding.
 */
#include "wizard/ui/ColumnSizing.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace tabulor {

namespace {
constexpr int kLeadingRows = 100;
constexpr int kSpreadRows = 100;
constexpr int kMeasuredChars = 256;
constexpr int kPadding = 2;
}  // namespace

void SizeColumnsFromSample(QTableView* view)
{
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const int rows = model->rowCount();
    const int cols = model->columnCount();
    std::vector<int> sample;
    for (int r = 0; r < std::min(rows, kLeadingRows); ++r)
        sample.push_back(r);
    if (rows > kLeadingRows) {
        // With 1100 rows the step is 10, which samples rows 100, 110 … 1090 and then 1099. With
        // 150 rows the step is 0.5, so a row index can repeat. The check against sample.back()
        // drops such repeats.
        const double step = double(rows - kLeadingRows) / kSpreadRows;
        for (int i = 0; i < kSpreadRows; ++i) {
            int r = kLeadingRows + int(i * step);
            if (r < rows && r != sample.back())
                sample.push_back(r);
        }
        if (sample.back() != rows - 1)
            sample.push_back(rows - 1);
    }

    const QFontMetrics cellFont(view->font());
    const QFontMetrics headerFont(view->horizontalHeader()->font());
    // The frame and margins Qt puts around a cell's text.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int headerMargin = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view);
    // A cell with several lines is as wide as its widest line. Text is cut first, so a huge cell
    // is never measured in full.
    auto width = [](const QFontMetrics& fm, QString text) {
        if (text.size() > kMeasuredChars)
            text.truncate(kMeasuredChars);
        int widest = 0;
        for (const QString& line : text.split('\n'))
            widest = std::max(widest, fm.horizontalAdvance(line));
        return widest;
    };
    for (int c = 0; c < cols; ++c) {
        // The header's width is the starting value, so no column ends up narrower than its
        // caption.
        int w = width(headerFont, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                headerMargin;
        for (int r : sample)
            w = std::max(w, width(cellFont, model->data(model->index(r, c), Qt::DisplayRole).toString()) +
                                margin);
        view->setColumnWidth(c, w + kPadding);
    }
}

}  // namespace tabulor
