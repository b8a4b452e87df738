/*
 * Qt front ends for three small wizard dialogs: the file type choice, the external columns
 * description editor and the format list editor. Also holds helpers that convert filter strings
 * and move text between a QPlainTextEdit and a vector of lines. Each dialog borrows its state
 * object for one Run: Run pushes the state into the widgets, executes modally and clears the
 * pointer. Buttons and menu actions pull the editor's lines into the state before calling its
 * methods, and push the lines back after the state changes them. File paths come from the host's
 * file dialogs, and read or write failures are reported through the host.
 */
#include "wizard/ui/SmallDialogsUi.h"

#include "wizard/SmallDialogs.h"
#include "wizard/WizardHost.h"
#include "wizard/ui/DialogShowing.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTextBlock>
#include <QVBoxLayout>

namespace tabulor {

// For example, "Text|*.txt;*.csv|All|*.*" splits into four parts. i = 0 gives "Text (*.txt *.csv)"
// and i = 2 gives "All (*.*)", joined as "Text (*.txt *.csv);;All (*.*)". A trailing caption with
// no patterns is dropped, because i + 1 must be in range.
QString QtFileFilter(const std::string& filter)
{
    QStringList parts = QString::fromUtf8(filter.c_str()).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << parts[i] + " (" + patterns + ")";
    }
    return out.join(";;");
}

static std::vector<std::string> LinesOf(const QPlainTextEdit* edit)
{
    std::vector<std::string> lines;
    QString text = edit->toPlainText();
    // Empty text yields no lines rather than one empty line. SetLines with [""] also gives empty
    // text, which reads back as no lines.
    if (text.isEmpty())
        return lines;
    // A trailing newline yields a final empty line.
    for (const QString& l : text.split('\n'))
        lines.push_back(l.toStdString());
    return lines;
}

static void SetLines(QPlainTextEdit* edit, const std::vector<std::string>& lines)
{
    QStringList list;
    for (const auto& l : lines)
        list << QString::fromStdString(l);
    edit->setPlainText(list.join('\n'));
}

// ---------------------------------------------------------------- Select

TFileTypeDialogUi::TFileTypeDialogUi(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Select");
    auto* group = new QGroupBox("Select file type", this);
    text_ = new QRadioButton("Text file", group);
    excel_ = new QRadioButton("Excel file", group);
    auto* gl = new QVBoxLayout(group);
    gl->addWidget(text_);
    gl->addWidget(excel_);
    continue_ = new QPushButton("Continue", this);
    auto* l = new QVBoxLayout(this);
    l->addWidget(group);
    l->addWidget(continue_, 0, Qt::AlignRight);
    // Index 0 is the text file and 1 is the workbook, the same values that Run compares against
    // Selected().
    connect(text_, &QRadioButton::clicked, this, [this] { if (state_) state_->Click(0); });
    connect(excel_, &QRadioButton::clicked, this, [this] { if (state_) state_->Click(1); });
    // The state is told before the dialog closes. Outside Run, the button only closes the dialog.
    connect(continue_, &QPushButton::clicked, this, [this] {
        if (state_)
            state_->Continue();
        accept();
    });
}

void TFileTypeDialogUi::Run(TSelectFileTypeDialog& state)
{
    state_ = &state;
    // The radio group keeps the previous choice, as the state does.
    text_->setChecked(state.Selected() == 0);
    // A Selected() other than 0 or 1 leaves both unchecked, and the focus goes to the text choice.
    excel_->setChecked(state.Selected() == 1);
    BeginShowing(*this, continue_, excel_->isChecked() ? excel_ : text_);
    exec();
    state_ = nullptr;
}

// ---------------------------------------------------------------- Description editor

TDescEditorUi::TDescEditorUi(QWidget* parent, IWizardHost& host) : QDialog(parent), host_(host)
{
    setWindowTitle("External columns description");
    resize(560, 420);
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu("File");
    memo_ = new QPlainTextEdit(this);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    lineLabel_ = new QLabel("Line:", this);
    auto* back = new QPushButton("Back", this);
    continue_ = new QPushButton("Continue", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lineLabel_);
    buttons->addStretch();
    buttons->addWidget(back);
    buttons->addWidget(continue_);
    auto* l = new QVBoxLayout(this);
    l->setMenuBar(bar);
    l->addWidget(memo_);
    l->addLayout(buttons);

    file->addAction("Load from file", this, [this] {
        TFileDialogRequest r;
        r.title = "Load from file";
        // The menu actions are reachable only while the dialog runs, so state_ is set.
        r.folder = state_->DdeFolder();
        r.filter = "dde files|*.dde|all files|*.*";
        r.defaultExt = "dde";
        if (auto chosen = host_.AskOpenFile(r)) {
            // Only a successful load is pushed back into the editor. On failure the editor keeps
            // the user's text, which has already been pulled into the state.
            PullMemo();
            if (state_->LoadFromFile(*chosen))
                PushMemo();
            else
                host_.ShowError("The file " + *chosen + " cannot be read.");
        }
    });
    file->addAction("Save to file", this, [this] {
        TFileDialogRequest r;
        r.title = "Save to file";
        r.folder = state_->DdeFolder();
        r.proposedName = state_->DdeProposedName();
        r.filter = "dde files|*.dde|all files|*.*";
        r.defaultExt = "dde";
        if (auto chosen = host_.AskSaveFile(r)) {
            // The state saves its own lines, so the editor's current text must be pulled in first.
            PullMemo();
            if (!state_->SaveToFile(*chosen))
                host_.ShowError("The file " + *chosen + " cannot be written.");
        }
    });
    file->addAction("Trim lines", this, [this] {
        // Pull, trim in the state, then push back, so the editor shows the trimmed lines.
        PullMemo();
        state_->TrimLines();
        PushMemo();
    });
    connect(back, &QPushButton::clicked, this, [this] {
        // Back does not pull, so the state gets no edits made since the last pull.
        state_->Back();
        reject();
    });
    connect(continue_, &QPushButton::clicked, this, [this] {
        PullMemo();
        state_->Continue();
        accept();
    });
    connect(memo_, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdateLineLabel(); });
}

void TDescEditorUi::UpdateLineLabel()
{
    lineLabel_->setText(QString("Line %1").arg(memo_->textCursor().blockNumber() + 1));
}

void TDescEditorUi::PullMemo() { state_->memo = LinesOf(memo_); }
void TDescEditorUi::PushMemo() { SetLines(memo_, state_->memo); }

void TDescEditorUi::Run(TEditDescDialog& state)
{
    state_ = &state;
    PushMemo();
    // Reset on each run; the label shows a number only once the cursor moves.
    lineLabel_->setText("Line:");
    BeginShowing(*this, continue_, memo_);
    exec();
    state_ = nullptr;
}

// ---------------------------------------------------------------- Format list editor

TFormatSettingUi::TFormatSettingUi(QWidget* parent, IWizardHost& host) : QDialog(parent), host_(host)
{
    setWindowTitle("Format Setting");
    resize(420, 360);
    memo_ = new QPlainTextEdit(this);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    apply_ = new QPushButton("Apply", this);
    auto* cancel = new QPushButton("Cancel", this);
    auto* read = new QPushButton("Read", this);
    auto* save = new QPushButton("Save", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(read);
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(cancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(memo_);
    l->addLayout(buttons);
    connect(apply_, &QPushButton::clicked, this, [this] {
        PullMemo();
        // The state gets the zero-based line of the cursor, for example 0 when the cursor is in
        // the first line.
        state_->Apply(memo_->textCursor().blockNumber());
        accept();
    });
    // Cancel pulls nothing, so the editor's text does not reach the state.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(read, &QPushButton::clicked, this, [this] {
        TFileDialogRequest r;
        r.title = "Read";
        r.folder = state_->folder;
        r.filter = "fmt files|*.fmt|all files|*.*";
        r.defaultExt = "fmt";
        if (auto chosen = host_.AskOpenFile(r)) {
            // The read file replaces the editor's text only on success; on failure the editor
            // keeps the user's unsaved text.
            if (state_->Read(*chosen))
                PushMemo();
            else
                host_.ShowError("The file " + *chosen + " cannot be read.");
        }
    });
    connect(save, &QPushButton::clicked, this, [this] {
        TFileDialogRequest r;
        r.title = "Save";
        r.folder = state_->folder;
        r.filter = "fmt files|*.fmt|all files|*.*";
        r.defaultExt = "fmt";
        if (auto chosen = host_.AskSaveFile(r)) {
            // Save writes the state's lines, so the editor's text is pulled in first.
            PullMemo();
            if (!state_->Save(*chosen))
                host_.ShowError("The file " + *chosen + " cannot be written.");
        }
    });
}

void TFormatSettingUi::PullMemo() { state_->memo = LinesOf(memo_); }
void TFormatSettingUi::PushMemo() { SetLines(memo_, state_->memo); }

void TFormatSettingUi::Run(TFormatSettingDialog& state)
{
    state_ = &state;
    PushMemo();
    // Apply is the default button and the editor gets the focus.
    BeginShowing(*this, apply_, memo_);
    exec();
    state_ = nullptr;
}

}  // namespace tabulor
