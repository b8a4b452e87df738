/*
 * Builds the wizard's window and passes each user action to a TMainFlow that it owns and that uses
 * the window as its host. The window stacks a top button bar, five pages (text preview, workbook
 * sheet tabs, settings with the editable grid, maintenance, and an empty start page) and a
 * Help/Info tab pane. Edits in the widgets are written into flow_->state() as they happen, and
 * StateChanged copies the whole state back into the widgets while updating_ is set, so that the
 * handlers do not write those values back. Text typed in the preview editor reaches the flow only
 * through SyncPreview, which each action that reads the lines calls first. Grid cells can be
 * dragged onto settings fields through eventFilter. In a headless run, boxes and dialogs go to
 * headlessHost_, and painting, sizing and placement are skipped.
 */
#include "wizard/ui/MainWindow.h"

#include "wizard/ui/GridLayoutView.h"
#include "wizard/ui/GridModel.h"
#include "wizard/ui/ColumnSizing.h"
#include "wizard/ui/PreviewModel.h"
#include "wizard/ui/SmallDialogsUi.h"
#include "wizard/ui/WheelGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace tabulor {

namespace {

// Format of a dragged grid cell, whose payload is "col,row" in grid numbers; eventFilter accepts a
// drop on a settings field only when the drag carries this format.
constexpr const char* kCellMime = "application/x-tabulor-cell";

// Converts as UTF-8 with an explicit length, so the result does not depend on a terminating null;
// S converts back to UTF-8.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }

QStringList ToList(const std::vector<std::string>& items)
{
    QStringList out;
    for (const auto& i : items)
        out << Q(i);
    return out;
}

// Replaces a combo's items when they differ; true when it did.
bool SetItems(QComboBox* combo, const std::vector<std::string>& items)
{
    // Comparing first means that mirroring an unchanged list does not clear the combo, which would
    // reset its current item and text and emit change signals.
    QStringList want = ToList(items);
    QStringList have;
    for (int i = 0; i < combo->count(); ++i)
        have << combo->itemText(i);
    if (have == want)
        return false;
    combo->clear();
    combo->addItems(want);
    // StateChanged uses this result to refresh the recent folders' tooltips only when the items
    // were replaced.
    return true;
}

// Which settings control a dragged cell lands on.
const char* kDropProperty = "tabulorDropTarget";

}  // namespace

TMainWindow::TMainWindow(TAppFolders folders, IWorkbookImport& workbooks, bool headless)
    : headless_(headless)
{
    // Installed before any widget is built, so that the wheel guard is in place for every field
    // created below.
    GuardPassingWheels();
    // The flow is created before the pages because they bind to flow_->previewLines() and
    // flow_->grid(); StateChanged ignores calls that arrive while flow_ or pages_ is still null.
    flow_ = std::make_unique<TMainFlow>(*this, std::move(folders), workbooks);

    // The bold 13-pixel font is inherited by every child widget; the help view and the preview
    // fonts undo the bold further down.
    QFont f("Arial");
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(BuildTop());

    // The order of addWidget fixes the page index that StateChanged selects from s.page: 0 text, 1
    // workbook, 2 settings, 3 maintenance, 4 start.
    pages_ = new QStackedWidget(central);
    pages_->addWidget(BuildTextPage());
    pages_->addWidget(BuildWorkbookPage());
    pages_->addWidget(BuildSettingsPage());
    pages_->addWidget(BuildMaintenancePage());
    pages_->addWidget(new QWidget(pages_));  // start page

    lower_ = new QTabWidget(central);
    help_ = new QTextBrowser(lower_);
    help_->setOpenLinks(true);
    // The window's bold caption font would make running help text hard to read.
    QFont plain = help_->font();
    plain.setBold(false);
    help_->setFont(plain);
    info_ = new QPlainTextEdit(lower_);
    info_->setReadOnly(true);
    lower_->addTab(help_, "Help");
    lower_->addTab(info_, "Info");

    auto* split = new QSplitter(Qt::Vertical, central);
    split->addWidget(pages_);
    split->addWidget(lower_);
    // Stretch 3:1 shares later resizes between the pages and the lower pane; setSizes gives only
    // the first split.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setSizes({520, 230});
    layout->addWidget(split, 1);
    setCentralWidget(central);

    statusLabel_ = new QLabel(this);
    progress_ = new QProgressBar(this);
    progress_->setMaximumWidth(260);
    progress_->hide();
    // Stretch 1 gives the status text all the free width, and the permanent progress bar stays at
    // the right end.
    statusBar()->addWidget(statusLabel_, 1);
    statusBar()->addPermanentWidget(progress_);

    // The dialog UIs are created once and reused by each Run call.
    fileTypeUi_ = new TFileTypeDialogUi(this);
    descUi_ = new TDescEditorUi(this, *this);
    formatUi_ = new TFormatSettingUi(this, *this);

    setWindowTitle("Tabulor");
    resize(1000, 780);
    if (!headless_)
        FitToScreen(QRect(50, 50, 1000, 780));
    // The first full mirror of the flow state, made once every widget exists.
    StateChanged();
}

TMainWindow::~TMainWindow() = default;

QWidget* TMainWindow::BuildTop()
{
    auto* top = new QWidget(this);
    auto* l = new QHBoxLayout(top);
    l->setContentsMargins(0, 0, 0, 0);
    open_ = new QPushButton("&Open file", top);
    back_ = new QPushButton("<< &Back", top);
    continue_ = new QPushButton("&Continue >>", top);
    close_ = new QPushButton("Close", top);
    l->addWidget(open_);
    l->addWidget(back_);
    l->addWidget(continue_);
    l->addWidget(close_);
    l->addSpacing(16);
    auto* recentBox = new QVBoxLayout;
    recentBox->addWidget(new QLabel("Recent folders", top));
    recent_ = new QComboBox(top);
    // Narrow enough for a 1024-pixel screen; long folders are abbreviated and have tooltips.
    recent_->setMinimumWidth(200);
    recent_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    recentBox->addWidget(recent_);
    l->addLayout(recentBox, 1);
    auto* checks = new QVBoxLayout;
    plotvue_ = new QCheckBox("Open imported file in Plotvue", top);
    plotvueClose_ = new QCheckBox("Close after import", top);
    checks->addWidget(plotvue_);
    checks->addWidget(plotvueClose_);
    l->addLayout(checks);

    connect(open_, &QPushButton::clicked, this, [this] {
        auto m = QApplication::keyboardModifiers();
        // Holding Ctrl, Shift and Alt together while clicking asks the flow for its "all" variant
        // of opening.
        bool all = (m & Qt::ControlModifier) && (m & Qt::ShiftModifier) && (m & Qt::AltModifier);
        flow_->OpenClick(all);
    });
    connect(back_, &QPushButton::clicked, this, [this] { flow_->BackClick(); });
    connect(continue_, &QPushButton::clicked, this, [this] {
        // Pending edits in the preview editor must reach the flow before it moves on and reads the
        // lines.
        SyncPreview();
        flow_->ContinueClick();
    });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(plotvue_, &QCheckBox::clicked, this, [this](bool on) { flow_->PlotvueClick(on); });
    connect(plotvueClose_, &QCheckBox::clicked, this, [this](bool on) { flow_->PlotvueCloseClick(on); });
    // activated fires only on a user's choice, not on the setCurrentIndex in StateChanged, so this
    // handler needs no updating_ check.
    connect(recent_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { flow_->RecentFolderChosen(i); });
    return top;
}

QWidget* TMainWindow::BuildTextPage()
{
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Text file preview", page));
    lineLabel_ = new QLabel("Line 1", page);
    lineLabel_->setMinimumWidth(90);
    row->addWidget(lineLabel_);
    auto* gotoBtn = new QPushButton("&Go to line", page);
    gotoSpin_ = new QSpinBox(page);
    // The range stays 1..1 until StateChanged widens it to the flow's gotoLineMax.
    gotoSpin_->setRange(1, 1);
    gotoSpin_->setMinimumWidth(90);
    row->addWidget(gotoBtn);
    row->addWidget(gotoSpin_);
    editCheck_ = new QCheckBox("&Editing enable", page);
    row->addWidget(editCheck_);
    row->addStretch();
    l->addLayout(row);

    auto* row2 = new QHBoxLayout;
    removeDesc_ = new QPushButton("Discard external editing of description", page);
    auto* exportBtn = new QPushButton("Export line with description for editing ", page);
    descLineSpin_ = new QSpinBox(page);
    descLineSpin_->setRange(1, 100);
    row2->addWidget(exportBtn);
    row2->addWidget(descLineSpin_);
    row2->addWidget(removeDesc_);
    row2->addStretch();
    l->addLayout(row2);

    QFont mono("Courier New");
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    mono.setBold(false);
    // The list shows the lines through a model without copying them; the plain-text editor
    // replaces it only while editing is enabled (ShowPreviewEditor).
    previewStack_ = new QStackedWidget(page);
    previewList_ = new QListView(previewStack_);
    previewModel_ = new TPreviewModel(&flow_->previewLines(), previewList_);
    previewList_->setModel(previewModel_);
    previewList_->setFont(mono);
    // Uniform item sizes let the list skip measuring each row, which matters for very long files.
    previewList_->setUniformItemSizes(true);
    previewList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    previewList_->setContextMenuPolicy(Qt::CustomContextMenu);
    preview_ = new QPlainTextEdit(previewStack_);
    preview_->setFont(mono);
    preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
    preview_->setContextMenuPolicy(Qt::CustomContextMenu);
    previewStack_->addWidget(previewList_);
    previewStack_->addWidget(preview_);
    l->addWidget(previewStack_, 1);

    connect(gotoBtn, &QPushButton::clicked, this, [this] { flow_->GotoLineClick(); });
    // Each updating_ check keeps values set by StateChanged from being written back into the state
    // they came from.
    connect(gotoSpin_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!updating_)
            flow_->state().gotoLine = v;
    });
    connect(descLineSpin_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!updating_)
            flow_->state().descLine = v;
    });
    connect(editCheck_, &QCheckBox::clicked, this, [this](bool on) {
        SyncPreview();
        flow_->EditCheckClick(on);
    });
    connect(removeDesc_, &QPushButton::clicked, this, [this] { flow_->RemoveDescriptionClick(); });
    connect(exportBtn, &QPushButton::clicked, this, [this] {
        SyncPreview();
        flow_->ExportDescriptionLineClick();
    });
    connect(preview_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!updating_)
            flow_->CaretLineChanged(preview_->textCursor().blockNumber() + 1);
    });
    connect(previewList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur) {
                // An invalid index, as when the list is emptied, reports no line.
                if (!updating_ && cur.isValid())
                    flow_->CaretLineChanged(cur.row() + 1);
            });
    // Both preview widgets get the same menu; saving syncs the editor first so that typed text is
    // saved.
    for (QWidget* w : {static_cast<QWidget*>(preview_), static_cast<QWidget*>(previewList_)}) {
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& pos) {
            QMenu menu(this);
            menu.addAction("Save file", this, [this] {
                SyncPreview();
                flow_->SavePreviewClick();
            });
            menu.exec(w->mapToGlobal(pos));
        });
    }
    return page;
}

QWidget* TMainWindow::BuildWorkbookPage()
{
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel("Preview - Select sheet", page));
    workbookTabs_ = new QTabWidget(page);
    l->addWidget(workbookTabs_, 1);
    // WorkbookChanged sets updating_ while it removes and adds tabs, so the index changes this
    // causes do not overwrite activeSheet; i is -1 when no tab is left.
    connect(workbookTabs_, &QTabWidget::currentChanged, this, [this](int i) {
        if (!updating_ && i >= 0)
            flow_->state().activeSheet = i;
    });
    return page;
}

QWidget* TMainWindow::BuildSettingsPage()
{
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    auto* panel = new QGridLayout;
    timeformat_ = new QComboBox(page);
    // NoInsert keeps Enter from adding the typed format to the list; the list comes only from
    // s.timeformats.
    timeformat_->setEditable(true);
    timeformat_->setInsertPolicy(QComboBox::NoInsert);
    // A format is exact text: the box keeps what the user typed, and the list opens only when the
    // user opens it (the arrow, Alt+Down). Inline completion would append the rest of a longer
    // format (ignoring case) and keep it on Enter or when the focus leaves; a list offered while
    // typing covers the fields below, so that a click meant for them picks a format instead.
    timeformat_->setCompleter(nullptr);
    // For the same reason a wheel turn over the closed box, which would put a neighbouring format
    // in place of the typed one, is dropped (eventFilter), even while the box has the focus (other
    // fields take a wheel then: GuardPassingWheels).
    timeformat_->installEventFilter(this);
    // The settings panel must fit a 1024-pixel screen beside its labels and buttons.
    timeformat_->setMinimumWidth(170);
    auto* dtEdit = new QPushButton("...", page);
    dtEdit->setMaximumWidth(36);
    datacolumns_ = new QLineEdit(page);
    descRow_ = new QSpinBox(page);
    startRow_ = new QSpinBox(page);
    endRow_ = new QSpinBox(page);
    for (QSpinBox* s : {descRow_, startRow_, endRow_}) {
        // The row boxes accept any non-negative row; the flow checks the numbers against the grid.
        s->setRange(0, INT_MAX);
        s->setMinimumWidth(80);
    }
    auto* autoBtn = new QPushButton("Auto", page);
    expand_ = new QLineEdit(page);
    auto* lastSetting = new QPushButton("&Last setting", page);
    showDescEditor_ = new QPushButton("Open editor of data description", page);
    insertDesc_ = new QPushButton("Insert edited data description", page);

    panel->addWidget(new QLabel("DateTime format", page), 0, 0);
    auto* dtRow = new QHBoxLayout;
    dtRow->addWidget(timeformat_, 1);
    dtRow->addWidget(dtEdit);
    panel->addLayout(dtRow, 0, 1);
    panel->addWidget(new QLabel("Selected data columns", page), 1, 0);
    panel->addWidget(datacolumns_, 1, 1);
    panel->addWidget(new QLabel("Time column(s) expand mask.  ", page), 2, 0);
    panel->addWidget(expand_, 2, 1);
    panel->addWidget(new QLabel(QString::fromUtf8("Don\u2019t forget to perform \u201cExpand\u201d \u2013 see guide bellow."), page),
                     3, 0, 1, 2);
    panel->addWidget(new QLabel("Description", page), 0, 2);
    panel->addWidget(descRow_, 0, 3);
    panel->addWidget(new QLabel("First row", page), 1, 2);
    panel->addWidget(startRow_, 1, 3);
    panel->addWidget(new QLabel("Last row", page), 2, 2);
    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(endRow_, 1);
    lastRow->addWidget(autoBtn);
    panel->addLayout(lastRow, 2, 3);
    auto* tools = new QVBoxLayout;
    tools->addWidget(lastSetting);
    tools->addWidget(showDescEditor_);
    tools->addWidget(insertDesc_);
    tools->addStretch();
    panel->addLayout(tools, 0, 4, 4, 1);
    panel->setColumnStretch(1, 1);
    l->addLayout(panel);

    gridView_ = new QTableView(page);
    // With fixed headers the model shows grid row 0 and column 0 in its headers and lets cells be
    // edited; it reads the flow's grid directly.
    gridModel_ = new TGridModel(&flow_->grid(), true, gridView_);
    gridView_->setModel(gridModel_);
    ToggleNodesFromHeader(*gridView_, *gridModel_);
    gridView_->setContextMenuPolicy(Qt::CustomContextMenu);
    gridView_->verticalHeader()->setDefaultSectionSize(22);
    // Mouse presses and moves over the cells arrive at the viewport, not the view, so the drag
    // detection in eventFilter watches the viewport.
    gridView_->viewport()->installEventFilter(this);
    l->addWidget(gridView_, 1);

    connect(dtEdit, &QPushButton::clicked, this, [this] { flow_->DatetimeEditClick(); });
    connect(autoBtn, &QPushButton::clicked, this, [this] { flow_->LastRowClick(); });
    connect(lastSetting, &QPushButton::clicked, this, [this] { flow_->LastSettingClick(); });
    connect(showDescEditor_, &QPushButton::clicked, this, [this] { flow_->ShowDescEditorClick(); });
    connect(insertDesc_, &QPushButton::clicked, this, [this] { flow_->InsertDescriptionClick(); });
    connect(gridView_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowGridMenu(pos); });
    connect(gridView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur) {
                if (cur.isValid()) {
                    // Model indexes are shifted by one to grid numbers, so that model cell (0, 0)
                    // is stored as column 1, row 1.
                    flow_->state().currentCol = gridModel_->GridCol(cur);
                    flow_->state().currentRow = gridModel_->GridRow(cur);
                }
            });
    WireSettingsEdits();
    return page;
}

void TMainWindow::WireSettingsEdits()
{
    connect(timeformat_, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (!updating_)
            flow_->state().timeformatText = S(t);
    });
    // The text is stored again here without the updating_ check, so the flow sees exactly what the
    // box holds when TimeformatEnter runs.
    connect(timeformat_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        flow_->state().timeformatText = S(timeformat_->currentText());
        flow_->TimeformatEnter();
    });
    connect(datacolumns_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!updating_)
            flow_->state().datacolumns = S(t);
    });
    connect(expand_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!updating_)
            flow_->state().expand = S(t);
    });
    connect(descRow_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!updating_)
            flow_->state().descRow = v;
    });
    connect(startRow_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!updating_)
            flow_->state().startRow = v;
    });
    connect(endRow_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!updating_)
            flow_->state().endRow = v;
    });
    // Drop targets for cells dragged from the table.
    struct Target {
        QWidget* w;
        int target;
    } targets[] = {{startRow_, int(TMainFlow::DropTarget::StartRow)},
                   {endRow_, int(TMainFlow::DropTarget::EndRow)},
                   {descRow_, int(TMainFlow::DropTarget::DescRow)},
                   {datacolumns_, int(TMainFlow::DropTarget::DataColumns)}};
    // A spin box's text area is an inner QLineEdit that takes the drag events over the text, so
    // the inner edit gets the same property and filter as its box; a plain line edit has no such
    // child.
    for (const auto& t : targets) {
        QList<QWidget*> ws{t.w};
        if (auto* inner = t.w->findChild<QLineEdit*>())
            ws << inner;
        for (QWidget* w : ws) {
            w->setAcceptDrops(true);
            w->setProperty(kDropProperty, t.target);
            w->installEventFilter(this);
        }
    }
}

QWidget* TMainWindow::BuildMaintenancePage()
{
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    auto* clear = new QPushButton("Clear form", page);
    l->addWidget(clear, 0, Qt::AlignLeft);
    l->addStretch();
    connect(clear, &QPushButton::clicked, this, [this] { flow_->ClearFormClick(); });
    return page;
}

void TMainWindow::ShowGridMenu(const QPoint& pos)
{
    // A click outside any cell opens no menu.
    QModelIndex idx = gridView_->indexAt(pos);
    if (!idx.isValid())
        return;
    // Making the clicked cell current and telling the flow about it before the menu opens lets Add
    // row and Delete row act on that cell.
    gridView_->setCurrentIndex(idx);
    flow_->GridContextPopup(gridModel_->GridCol(idx), gridModel_->GridRow(idx));
    QMenu menu(this);
    menu.addAction("Add row", this, [this] { flow_->InsertRowClick(); });
    menu.addAction("Delete row", this, [this] { flow_->DeleteRowClick(); });
    menu.addSeparator();
    menu.addAction("Expand", this, [this] { flow_->ExpandClick(); });
    QAction* undo = menu.addAction("Expand undo", this, [this] { flow_->ExpandUndoClick(); });
    // "Expand undo" is listed only while the flow offers it.
    undo->setVisible(flow_->ExpandUndoOffered());
    menu.exec(gridView_->viewport()->mapToGlobal(pos));
}

void TMainWindow::StartCellDrag()
{
    // The payload carries the cell recorded in the state by GridMouseDown; column 3, row 12 gives
    // "3,12". exec blocks until the drop or cancel.
    auto* drag = new QDrag(gridView_);
    auto* mime = new QMimeData;
    mime->setData(kCellMime, QByteArray::number(flow_->state().dragCol) + "," +
                                 QByteArray::number(flow_->state().dragRow));
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Wheel turns over the time-format box are dropped (see BuildSettingsPage).
    if (watched == timeformat_ && event->type() == QEvent::Wheel)
        return true;
    if (gridView_ && watched == gridView_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            // A left press on a cell tells the flow which cell was pressed and arms a drag from
            // that point; a press outside the cells arms nothing.
            if (me->button() == Qt::LeftButton) {
                QModelIndex idx = gridView_->indexAt(me->position().toPoint());
                if (idx.isValid()) {
                    flow_->GridMouseDown(gridModel_->GridCol(idx), gridModel_->GridRow(idx));
                    dragStart_ = me->position().toPoint();
                    dragArmed_ = true;
                }
            }
        } else if (event->type() == QEvent::MouseMove && dragArmed_) {
            auto* me = static_cast<QMouseEvent*>(event);
            // The drag starts only with the left button still held and after a Manhattan distance
            // of at least the platform's start-drag distance; returning true keeps the view from
            // treating the move as a selection drag.
            if ((me->buttons() & Qt::LeftButton) &&
                (me->position().toPoint() - dragStart_).manhattanLength() >=
                    QApplication::startDragDistance()) {
                dragArmed_ = false;
                StartCellDrag();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Releasing the button disarms the drag, so a later move without a press starts
            // nothing.
            dragArmed_ = false;
        }
        // Presses and releases go on to the view, so clicking and selecting work as usual.
        return false;
    }
    QVariant target = watched->property(kDropProperty);
    if (target.isValid()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* de = static_cast<QDropEvent*>(event);
            // The drag is accepted only when it carries a cell and the flow allows a drop;
            // returning true keeps the field's own drag handling, such as a line edit taking the
            // text, out of it.
            if (de->mimeData()->hasFormat(kCellMime) && flow_->DragAccepted())
                de->acceptProposedAction();
            else
                de->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* de = static_cast<QDropEvent*>(event);
            if (de->mimeData()->hasFormat(kCellMime)) {
                // The flow takes the cell from its own drag state; the mime payload only marks the
                // drag as a cell drag.
                flow_->DropOn(TMainFlow::DropTarget(target.toInt()));
                de->acceptProposedAction();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- Mirroring the state

void TMainWindow::StateChanged()
{
    if (!flow_ || !pages_)
        return;
    const TMainState& s = flow_->state();
    // Every signal that the setters below emit reaches a handler that sees updating_ set and does
    // not write into the state.
    updating_ = true;
    setWindowTitle(Q(s.caption));
    pages_->setCurrentIndex(s.page);
    back_->setVisible(s.backVisible);
    continue_->setVisible(s.continueVisible);
    plotvue_->setChecked(s.plotvue);
    plotvueClose_->setChecked(s.plotvueClose);
    statusLabel_->setText(Q(s.statusText));

    editCheck_->setChecked(s.editEnabled);
    ShowPreviewEditor(s.editEnabled);
    lineLabel_->setText(Q(s.lineLabel));
    // The range is widened before the value is set; otherwise, with an old maximum of 1, a
    // gotoLine of 500 would be clamped to 1.
    gotoSpin_->setRange(1, s.gotoLineMax < 1 ? 1 : s.gotoLineMax);
    gotoSpin_->setValue(s.gotoLine);
    descLineSpin_->setValue(s.descLine);
    removeDesc_->setVisible(s.removeDescVisible);

    SetItems(timeformat_, s.timeformats);
    // Texts are set only when they differ, because setting even the same text moves the caret to
    // the end and resets the edit's undo history.
    if (timeformat_->currentText() != Q(s.timeformatText))
        timeformat_->setEditText(Q(s.timeformatText));
    if (datacolumns_->text() != Q(s.datacolumns))
        datacolumns_->setText(Q(s.datacolumns));
    if (expand_->text() != Q(s.expand))
        expand_->setText(Q(s.expand));
    descRow_->setValue(s.descRow);
    startRow_->setValue(s.startRow);
    endRow_->setValue(s.endRow);
    showDescEditor_->setVisible(s.showDescEditorVisible);
    insertDesc_->setVisible(s.insertDescVisible);
    insertDesc_->setEnabled(s.insertDescEnabled);

    // Display items may be abbreviated; each tooltip holds the full folder from recentFolders(),
    // whose items are taken to match the display list index by index.
    if (SetItems(recent_, s.recentDisplay))
        for (int i = 0; i < recent_->count(); ++i)
            recent_->setItemData(i, Q(flow_->recentFolders().Items()[size_t(i)]), Qt::ToolTipRole);
    recent_->setCurrentIndex(s.recentIndex);

    lower_->setCurrentIndex(s.lowerTab);
    if (!s.helpFile.empty()) {
        QUrl url = QUrl::fromLocalFile(Q(s.helpFile));
        // Setting the same source again would reload the page and lose the reader's scroll
        // position.
        if (help_->source() != url)
            help_->setSource(url);
    }
    QString log = ToList(s.infoLog).join('\n');
    if (info_->toPlainText() != log)
        info_->setPlainText(log);
    // The index is set only when the tab exists; it can be out of range while the sheet tabs are
    // not yet built.
    if (workbookTabs_->currentIndex() != s.activeSheet && s.activeSheet < workbookTabs_->count())
        workbookTabs_->setCurrentIndex(s.activeSheet);
    updating_ = false;
}

void TMainWindow::GridChanged(bool sizeColumns)
{
    // Nobody sees a headless run's table: a reset would only make the view lay out a section
    // per row, and sizing columns would cost time.
    if (headless_)
        return;
    // Reload comes first so that the layout and the column sizing work on the grid's new shape.
    gridModel_->Reload();
    ShowGridLayout(*gridView_, flow_->grid().Layout());
    if (sizeColumns)
        SizeColumnsFromSample(gridView_);
}

void TMainWindow::PreviewChanged()
{
    previewModel_->Reload();
    // Only the visible editor needs a refill; the list reads the lines on demand after its Reload.
    if (previewStack_->currentWidget() == preview_)
        FillPreviewEditor();
}

void TMainWindow::FillPreviewEditor()
{
    std::string all = flow_->previewLines().JoinedWithLf();
    // The joined text ends in a line feed; dropping it keeps the editor from showing an empty last
    // line, which SyncPreview would return as an extra line.
    if (!all.empty())
        all.pop_back();
    // The previous value is restored rather than cleared, because ShowPreviewEditor calls this
    // with updating_ already set.
    bool was = updating_;
    updating_ = true;
    preview_->setPlainText(Q(all));
    // Cleared so that SyncPreview sends lines to the flow only after the user has typed.
    preview_->document()->setModified(false);
    updating_ = was;
}

// The editor holds a copy of the lines only while editing is enabled; reading them is the list's
// job, which costs nothing however long the file.
void TMainWindow::ShowPreviewEditor(bool editing)
{
    bool showing = previewStack_->currentWidget() == preview_;
    if (editing == showing)
        return;
    // The caret stays on its line across the switch, so that "Line n" keeps telling the truth.
    bool was = updating_;
    updating_ = true;
    if (editing) {
        const int row = previewList_->currentIndex().row();
        FillPreviewEditor();
        previewStack_->setCurrentWidget(preview_);
        QTextBlock block = preview_->document()->findBlockByNumber(row);
        // Row -1, when the list has no current item, leaves the caret at the start.
        if (row >= 0 && block.isValid())
            preview_->setTextCursor(QTextCursor(block));
    } else {
        const int row = preview_->textCursor().blockNumber();
        // Edits are handed to the flow before the editor is cleared, and the list is reloaded
        // because the lines may have changed.
        SyncPreview();
        preview_->clear();
        previewStack_->setCurrentWidget(previewList_);
        previewModel_->Reload();
        // A row past the end gives an invalid index, which leaves the list without a current item.
        previewList_->setCurrentIndex(previewModel_->index(row, 0));
    }
    updating_ = was;
}

void TMainWindow::SyncPreview()
{
    // Nothing to send unless the editor is showing and holds edits made since it was filled or
    // last synced.
    if (previewStack_->currentWidget() != preview_ || !preview_->document()->isModified())
        return;
    std::vector<std::string> lines;
    QString text = preview_->toPlainText();
    // An empty editor gives no lines rather than one empty line, which split would return; "a\nb"
    // gives two lines.
    if (!text.isEmpty())
        for (const QString& l : text.split('\n'))
            lines.push_back(S(l));
    flow_->SetPreviewLines(std::move(lines));
    preview_->document()->setModified(false);
}

void TMainWindow::WorkbookChanged()
{
    updating_ = true;
    // removeTab does not delete the page, so each view is deleted here, and each sheet model goes
    // with it as the view's child.
    while (workbookTabs_->count() > 0) {
        QWidget* w = workbookTabs_->widget(0);
        workbookTabs_->removeTab(0);
        delete w;
    }
    // The stored model pointers would dangle once their views are deleted.
    sheetModels_.clear();
    for (const auto& sheet : flow_->sheets()) {
        auto* view = new QTableView(workbookTabs_);
        // Without fixed headers the sections count from 1, matching the column numbers on the
        // settings page; NoEditTriggers keeps these views from starting edits.
        auto* model = new TGridModel(const_cast<TDataGrid*>(&sheet.grid), false, view);
        view->setModel(model);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->setDefaultSectionSize(22);
        ShowGridLayout(*view, sheet.grid.Layout());
        ToggleNodesFromHeader(*view, *model);
        if (!headless_)
            SizeColumnsFromSample(view);
        sheetModels_.push_back(model);
        workbookTabs_->addTab(view, Q(sheet.name));
    }
    updating_ = false;
}

void TMainWindow::GotoPreviewLine(int line)
{
    if (previewStack_->currentWidget() == previewList_) {
        QModelIndex idx = previewModel_->index(line - 1, 0);
        if (!idx.isValid())
            return;
        previewList_->setFocus();
        previewList_->setCurrentIndex(idx);
        previewList_->scrollTo(idx, QAbstractItemView::PositionAtCenter);
        return;
    }
    QTextBlock block = preview_->document()->findBlockByNumber(line - 1);
    if (!block.isValid())
        return;
    QTextCursor c(block);
    preview_->setFocus();
    preview_->setTextCursor(c);
    preview_->ensureCursorVisible();
}

void TMainWindow::ProcessEvents()
{
    // Called once per row by long steps: a few times a second is enough to keep the window drawn.
    if (headless_ || (eventsTimer_.isValid() && eventsTimer_.elapsed() < 50))
        return;
    eventsTimer_.start();
    // Input events stay queued, so a click cannot start another action while the long step is
    // still running.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainWindow::SetBusy(bool busy)
{
    if (headless_)
        return;
    if (busy) {
        // busyDepth_ lets busy sections nest: only the first busy call sets the wait cursor, only
        // the matching last release restores it, and a release with no busy call pending does
        // nothing.
        if (busyDepth_++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busyDepth_ > 0 && --busyDepth_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

void TMainWindow::ProgressStart(int maximum)
{
    // A maximum below 1 becomes 1, which keeps the range from being 0..0 (drawn by QProgressBar as
    // a busy indicator) and keeps ProgressPosition from dividing by zero.
    progress_->setRange(0, maximum < 1 ? 1 : maximum);
    progress_->setValue(0);
    progressStep_ = 0;
    progress_->show();
}

void TMainWindow::ProgressPosition(int position)
{
    // Steps come once per row; the bar is only touched when it would look different, or a
    // million-row conversion would spend its time updating and painting it.
    const int maximum = progress_->maximum() > 0 ? progress_->maximum() : 1;
    // The bar is divided into 200 steps; qint64 keeps position * 200 from overflowing. With a
    // maximum of 1,000,000, positions 0 to 4,999 give step 0 and are skipped, and 5,000 gives step
    // 1 and updates the bar.
    const int step = int(qint64(position) * 200 / maximum);
    if (step == progressStep_)
        return;
    progressStep_ = step;
    progress_->setValue(position);
    if (!headless_)
        progress_->repaint();
}

void TMainWindow::ProgressHide() { progress_->hide(); }

void TMainWindow::CloseWindow()
{
    // After the step that asked for it has returned, as a folder run finishes its files first.
    QTimer::singleShot(0, this, &QWidget::close);
}

// ---------------------------------------------------------------- Boxes and dialogs

void TMainWindow::FileWritten(const std::string& path)
{
    // An interactive run reports nothing for a written file.
    if (headless_)
        headlessHost_.FileWritten(path);
}

void TMainWindow::ShowError(const std::string& text)
{
    if (headless_)
        return headlessHost_.ShowError(text);
    QMessageBox::critical(this, "Error", Q(text));
}

void TMainWindow::ShowInformation(const std::string& text)
{
    if (headless_)
        return headlessHost_.ShowInformation(text);
    QMessageBox::information(this, "Information", Q(text));
}

void TMainWindow::ShowWarning(const std::string& text)
{
    if (headless_)
        return headlessHost_.ShowWarning(text);
    QMessageBox::warning(this, "Warning", Q(text));
}

bool TMainWindow::AskCancelIgnore(const std::string& text)
{
    if (headless_)
        return headlessHost_.AskCancelIgnore(text);
    // Cancel is the default button, and only an Ignore click returns true.
    return QMessageBox::warning(this, "Warning", Q(text), QMessageBox::Cancel | QMessageBox::Ignore,
                                QMessageBox::Cancel) == QMessageBox::Ignore;
}

bool TMainWindow::AskYesNo(const std::string& text)
{
    if (headless_)
        return headlessHost_.AskYesNo(text);
    // Yes is the default button.
    return QMessageBox::warning(this, "Warning", Q(text), QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::Yes) == QMessageBox::Yes;
}

std::optional<std::string> TMainWindow::AskOpenFile(const TFileDialogRequest& r)
{
    // A headless run shows no dialog and answers as if the user had cancelled.
    if (headless_)
        return std::nullopt;
    QFileDialog dlg(this, Q(r.title), Q(r.folder), QtFileFilter(r.filter));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (!r.defaultExt.empty())
        dlg.setDefaultSuffix(Q(r.defaultExt));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return S(dlg.selectedFiles().front());
}

std::optional<std::string> TMainWindow::AskSaveFile(const TFileDialogRequest& r)
{
    if (headless_)
        return std::nullopt;
    QFileDialog dlg(this, Q(r.title), Q(r.folder), QtFileFilter(r.filter));
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (!r.defaultExt.empty())
        dlg.setDefaultSuffix(Q(r.defaultExt));
    // The proposed name is preselected in the file name field.
    if (!r.proposedName.empty())
        dlg.selectFile(Q(r.proposedName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return S(dlg.selectedFiles().front());
}

void TMainWindow::RunFileTypeDialog(TSelectFileTypeDialog& dialog)
{
    if (headless_)
        return headlessHost_.RunFileTypeDialog(dialog);
    fileTypeUi_->Run(dialog);
}

void TMainWindow::RunDescEditor(TEditDescDialog& dialog)
{
    if (headless_)
        return headlessHost_.RunDescEditor(dialog);
    descUi_->Run(dialog);
}

void TMainWindow::RunFormatEditor(TFormatSettingDialog& dialog)
{
    // A headless run shows no format editor and leaves the dialog as it is.
    if (headless_)
        return;
    formatUi_->Run(dialog);
}

// ---------------------------------------------------------------- Start-up and closing

void TMainWindow::Startup(const std::vector<std::string>& args, const std::string& currentDir)
{
    flow_->StartupStep(args, currentDir);
    // Placement is applied only for a shown window that start-up did not already ask to close.
    if (!headless_ && !flow_->CloseRequested())
        ApplyPlacement();
    startedUp_ = true;
}

QRect ClampToScreen(const QRect& wanted, const QRect& available, const QMargins& frame)
{
    // The window must fit inside the available area less the frame, and width and height never go
    // below 1. For example, a 1400x900 window at (50, 50), a 1280x1024 area at the origin and a
    // frame of (4, 32, 4, 4) give a width of 1272 and a height of 900, x clamped to 4 and y kept
    // at 50.
    const int maxW = available.width() - frame.left() - frame.right();
    const int maxH = available.height() - frame.top() - frame.bottom();
    const int w = std::max(1, std::min(wanted.width(), maxW));
    const int h = std::max(1, std::min(wanted.height(), maxH));
    const int minX = available.left() + frame.left();
    const int minY = available.top() + frame.top();
    // The max keeps each upper bound at or above the lower one, as std::clamp needs, even when the
    // window fills the whole width or height.
    const int maxX = std::max(minX, available.left() + available.width() - frame.right() - w);
    const int maxY = std::max(minY, available.top() + available.height() - frame.bottom() - h);
    return QRect(std::clamp(wanted.x(), minX, maxX), std::clamp(wanted.y(), minY, maxY), w, h);
}

// The frame the window manager puts around the window; before the window is shown it is not
// known, and a usual title bar is assumed.
static QMargins FrameOf(const QWidget& w)
{
    QRect outer = w.frameGeometry(), inner = w.geometry();
    QMargins m(inner.left() - outer.left(), inner.top() - outer.top(),
               outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // A top margin of zero or less means the frame is not known yet.
    if (m.top() <= 0)
        m = QMargins(4, 32, 4, 4);
    return m;
}

void TMainWindow::FitToScreen(const QRect& wanted)
{
    // screen() can be null before the window is shown, so the primary screen is used instead; with
    // no screen at all, the wanted rectangle is taken unchanged.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) {
        setGeometry(wanted);
        return;
    }
    setGeometry(ClampToScreen(wanted, s->availableGeometry(), FrameOf(*this)));
}

void TMainWindow::ApplyPlacement()
{
    const TWindowPlacement& p = flow_->state().placement;
    // state 2 means maximized, 1 minimized and 0 normal, as ReadPlacement records it.
    if (p.state == 2) {
        showMaximized();
        return;
    }
    // A placement saved on a larger screen must not put the window, or its status bar, out of
    // reach.
    if (p.width > 100 && p.height > 100)
        FitToScreen(QRect(p.left, p.top, p.width, p.height));
    else
        FitToScreen(geometry());
    // The window is minimized after its geometry is set, so restoring it brings back the fitted
    // rectangle.
    if (p.state == 1)
        showMinimized();
}

void TMainWindow::ReadPlacement()
{
    TWindowPlacement& p = flow_->state().placement;
    p.state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    // Geometry is recorded only for a normal window, so a maximized or minimized window keeps the
    // last normal rectangle for its next restore.
    if (p.state == 0) {
        QRect g = geometry();
        p.top = g.top();
        p.left = g.left();
        p.height = g.height();
        p.width = g.width();
    }
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    // The placement is read into the state before CloseQuery, so the flow has the final placement
    // when it handles closing; the close itself is always accepted.
    ReadPlacement();
    flow_->CloseQuery();
    event->accept();
}

}  // namespace tabulor
