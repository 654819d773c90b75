/*
 * Runs Batch Mode: a window that lists mail files, each paired with a target directory, and a
 * dialog that adds one row after checking that both paths exist. Start passes RunBatch to the
 * host's RunCommand. RunBatch copies the rows, then calls ExportBatchRow on each with a
 * ReaderState of its own and adds the result to an ExportTally. Meanwhile BatchRun keeps the main
 * window and the batch window locked and the progress dialog shown. The global CancelRequested is
 * cleared when a run starts and checked after each row. Both windows live in file-static
 * QPointers: CreateBatchForms fills them, ReleaseBatchForms empties them, and Frmbatch and
 * Frmaddfile read them.
 */
#include "ui/dialogs/batch_window.h"

#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include "export/store_export.h"
#include "store/store_paths.h"
#include "ui/common/window_texts.h"
#include "ui/dialogs/command_guard.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/tool_window.h"
#include "ui/dialogs/user_interaction.h"

namespace dorvane::ui {

namespace {

// Column indices passed to text() and setColumnWidth; they must keep the order of the header
// labels set in the constructor.
enum BatchColumn { kSourceFile = 0, kSaveTo = 1 };

// QPointer turns null by itself when its window is destroyed, for example together with the main
// window that owns it. Frmbatch therefore returns null then instead of a dangling pointer.
QPointer<TFrmbatch>& BatchInstance() {
    static QPointer<TFrmbatch> instance;
    return instance;
}

QPointer<TFrmaddfile>& AddFileInstance() {
    static QPointer<TFrmaddfile> instance;
    return instance;
}

// Places a push button at a fixed spot, since these windows use absolute geometry rather than
// layouts. The object name lets the button be found by name.
QPushButton* Button(const QString& caption, const QString& name, QWidget* parent,
                    const QRect& place) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

// A small browse button with the style's folder icon. The icon comes from the parent's style, so
// the parent must already be set.
QToolButton* BrowseButton(const QString& name, QWidget* parent, const QRect& place) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    return button;
}

// The window's own side of a run: the main window (and with it this one) is locked and the
// progress dialog shown, and both are given back however the run ends, an error included.
class BatchRun {
  public:
    // Order matters here. CancelRequested is cleared first, so a cancel left over from an earlier
    // run cannot stop this one at its first row. The guard has already disabled the main window
    // and set the wait cursor before the batch window is disabled and the progress dialog is shown
    // over it.
    BatchRun(QWidget* window, QWidget* batch) : guard_(window), batch_(batch) {
        CancelRequested = false;
        batch_->setEnabled(false);
        TFrmProgress& progress = FrmProgress();
        progress.ShowOver(batch_);
        progress.SetBar(0);
        progress.SetTitle(QStringLiteral("processing"));
    }
    // Undoes the constructor's steps whether the loop ends normally, by cancel, or by an exception
    // on its way to RunCommand's error box.
    ~BatchRun() {
        batch_->setEnabled(true);
        guard_.Release();
        FrmProgress().Finish();
    }
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // The title becomes "processing---" plus the file name without its directory. RepaintNow draws
    // it at once, because the row's export that follows runs without returning to the event loop.
    static void ShowRow(const std::string& source) {
        FrmProgress().SetTitle(QStringLiteral("processing---") + PathQString(FileNamePart(source)));
        FrmProgress().RepaintNow();
    }
    // Integer percentage: with 3 of 4 rows done the bar gets 3*100/4 = 75. total is at least 1
    // here, because StartClick refuses to run an empty list.
    static void ShowDone(int done, int total) {
        FrmProgress().ShowCount(done * 100 / total, done, total);
    }

  private:
    CommandGuard guard_;
    QWidget* batch_;
};

}  // namespace

// --- The batch window -------------------------------------------------------------------

TFrmbatch::TFrmbatch(DialogHost& host)
    : QWidget(host.HostWindow(), Qt::Window | Qt::MSWindowsFixedSizeDialogHint), host_(host) {
    // Fixed size and absolute geometry: every child is placed in pixels relative to the 477 by 268
    // client area.
    setObjectName(QStringLiteral("Frmbatch"));
    setWindowTitle(QStringLiteral("Batch Mode"));
    setFixedSize(477, 268);
    setFont(ToolWindowFont());

    ListFile = new QTreeWidget(this);
    ListFile->setObjectName(QStringLiteral("ListFile"));
    ListFile->setGeometry(0, 0, 361, 265);
    ListFile->setFrameShape(QFrame::NoFrame);
    ListFile->setRootIsDecorated(false);
    ListFile->setItemsExpandable(false);
    ListFile->setUniformRowHeights(true);
    ListFile->setColumnCount(2);
    ListFile->setHeaderLabels({QStringLiteral("SourceFile"), QStringLiteral("Save to")});
    ListFile->setColumnWidth(kSourceFile, 210);
    ListFile->setColumnWidth(kSaveTo, 150);
    ListFile->header()->setStretchLastSection(false);
    ListFile->header()->setSectionsMovable(false);
    // Rows are read-only and selected whole, one at a time. RemoveClick therefore deletes at most
    // the one selected row.
    ListFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListFile->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListFile->setSelectionMode(QAbstractItemView::SingleSelection);

    AddButton =
        Button(QStringLiteral("Add"), QStringLiteral("AddButton"), this, QRect(376, 16, 89, 41));
    RemoveButton = Button(QStringLiteral("Remove"), QStringLiteral("RemoveButton"), this,
                          QRect(376, 72, 89, 41));
    StartButton = Button(QStringLiteral("Start"), QStringLiteral("StartButton"), this,
                         QRect(376, 152, 89, 41));
    CloseButton = Button(QStringLiteral("Close"), QStringLiteral("CloseButton"), this,
                         QRect(376, 208, 89, 41));
    connect(AddButton, &QPushButton::clicked, this, &TFrmbatch::AddClick);
    connect(RemoveButton, &QPushButton::clicked, this, &TFrmbatch::RemoveClick);
    connect(StartButton, &QPushButton::clicked, this, &TFrmbatch::StartClick);
    connect(CloseButton, &QPushButton::clicked, this, &TFrmbatch::CloseClick);
}

void TFrmbatch::AppendRow(const QString& sourceFile, const QString& saveTo) {
    // Constructing the item with ListFile as its parent appends it as a new top-level row. No
    // separate insert call is needed.
    auto* item = new QTreeWidgetItem(ListFile, {sourceFile, saveTo});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

int TFrmbatch::RowCount() const {
    return ListFile->topLevelItemCount();
}

QString TFrmbatch::SourceFileAt(int row) const {
    return ListFile->topLevelItem(row)->text(kSourceFile);
}

QString TFrmbatch::SaveToAt(int row) const {
    return ListFile->topLevelItem(row)->text(kSaveTo);
}

// The add-file dialog keeps what was typed last, so a run of files bound for one directory
// needs the directory only once. open() rather than exec(): modal to this window without a
// nested event loop.
void TFrmbatch::AddClick() {
    // Null after ReleaseBatchForms, when there is no dialog to show.
    TFrmaddfile* dialog = Frmaddfile();
    if (dialog == nullptr) return;
    if (dialog->isVisible()) {
        dialog->raise();
        dialog->activateWindow();
        return;
    }
    dialog->open();
}

void TFrmbatch::RemoveClick() {
    const QList<QTreeWidgetItem*> selected = ListFile->selectedItems();
    // Deleting a QTreeWidgetItem also takes it out of the tree, so no explicit takeTopLevelItem is
    // needed.
    for (QTreeWidgetItem* item : selected) delete item;
}

void TFrmbatch::CloseClick() {
    hide();
}

void TFrmbatch::StartClick() {
    // An empty list starts nothing, which also keeps ShowDone from dividing by a zero total.
    if (RowCount() == 0) return;
    host_.RunCommand([this] { RunBatch(); });
}

// Rows stay in the list: a run can be repeated, and the list shows what was asked for.
void TFrmbatch::RunBatch() {
    // The rows are converted once to 8-bit paths before the run begins. The loop then works from
    // this copy rather than from the widget.
    std::vector<std::pair<std::string, std::string>> rows;
    rows.reserve(static_cast<std::size_t>(RowCount()));
    for (int row = 0; row < RowCount(); ++row) {
        rows.emplace_back(PathText(SourceFileAt(row)), PathText(SaveToAt(row)));
    }
    const int total = static_cast<int>(rows.size());
    // A reader of its own: the main window's slot keeps the file it is browsing.
    ReaderState reader;
    ExportTally tally;
    {
        // The enclosing block ends BatchRun's life before the notices, so the windows are unlocked
        // and the progress dialog finished by the time the outcome and the box appear.
        BatchRun run(host_.HostWindow(), this);
        BatchRun::ShowDone(0, total);
        for (int row = 0; row < total; ++row) {
            BatchRun::ShowRow(rows[row].first);
            tally.Add(ExportBatchRow(reader, rows[row].first, rows[row].second));
            BatchRun::ShowDone(row + 1, total);
            // Lets the progress dialog receive a cancel click. The flag is tested only after the
            // current row is complete, so a cancel stops the rows that follow and never a row half
            // done.
            QApplication::processEvents();
            if (CancelRequested) break;
        }
    }
    // The outcome goes twice: a short text to the main window's status bar, and BatchRunNotice's
    // fuller text in a box over the batch window.
    host_.ShowOutcome(PathQString(BatchNotice(tally)));
    host_.Interaction().ShowNotice(this, PathQString(BatchRunNotice(tally)));
}

// --- The add-file dialog ----------------------------------------------------------------

TFrmaddfile::TFrmaddfile(TFrmbatch& batch, DialogHost& host)
    : QDialog(&batch, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), batch_(batch), host_(host) {
    setObjectName(QStringLiteral("Frmaddfile"));
    setWindowTitle(QStringLiteral("Please add DBX file"));
    setFixedSize(418, 171);
    setFont(ToolWindowFont());
    setSizeGripEnabled(false);

    auto* upper = new QFrame(this);
    upper->setGeometry(0, 0, 417, 105);
    upper->setFrameShape(QFrame::Panel);
    upper->setFrameShadow(QFrame::Raised);
    auto* lower = new QFrame(this);
    lower->setGeometry(0, 106, 417, 63);
    lower->setFrameShape(QFrame::Panel);
    lower->setFrameShadow(QFrame::Raised);

    (new QLabel(QStringLiteral("Source DBX File:"), upper))->move(8, 24);
    textsourcefile = new QLineEdit(upper);
    textsourcefile->setObjectName(QStringLiteral("textsourcefile"));
    textsourcefile->setGeometry(104, 24, 273, 21);
    SourceBrowseButton =
        BrowseButton(QStringLiteral("SourceBrowseButton"), upper, QRect(376, 24, 33, 25));

    (new QLabel(QStringLiteral("Save To:"), upper))->move(8, 64);
    textsaveto = new QLineEdit(upper);
    textsaveto->setObjectName(QStringLiteral("textsaveto"));
    textsaveto->setGeometry(104, 56, 273, 21);
    SaveToBrowseButton =
        BrowseButton(QStringLiteral("SaveToBrowseButton"), upper, QRect(376, 56, 33, 25));

    AddFileButton = Button(QStringLiteral("Add File"), QStringLiteral("AddFileButton"), lower,
                           QRect(48, 8, 105, 49));
    CancelButton = Button(QStringLiteral("Cancel"), QStringLiteral("CancelButton"), lower,
                          QRect(304, 6, 105, 49));
    // Enter in an edit must not close the dialog behind the checks' back.
    AddFileButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);

    connect(SourceBrowseButton, &QToolButton::clicked, this, &TFrmaddfile::SourceBrowseClick);
    connect(SaveToBrowseButton, &QToolButton::clicked, this, &TFrmaddfile::SaveToBrowseClick);
    connect(AddFileButton, &QPushButton::clicked, this, &TFrmaddfile::AddFileClick);
    connect(CancelButton, &QPushButton::clicked, this, &TFrmaddfile::CancelClick);

    // Its position is fixed in screen coordinates, unlike the batch window, which ShowBatchMode
    // centres on the main window.
    move(261, 210);
}

// The choosers may answer with '/' on every platform; the list shows the platform's own.
void TFrmaddfile::SourceBrowseClick() {
    const auto chosen = host_.Interaction().ChooseBatchSourceFile(this);
    if (!chosen) return;
    textsourcefile->setText(QDir::toNativeSeparators(*chosen));
}

void TFrmaddfile::SaveToBrowseClick() {
    const auto chosen = host_.Interaction().ChooseDirectory(
        this, QString::fromLatin1(kChooseDirectoryTitle.data(), kChooseDirectoryTitle.size()));
    if (!chosen) return;
    // The chosen directory is converted to native separators and given a trailing delimiter by
    // WithTrailingDelimiter before it is shown in the edit.
    textsaveto->setText(
        PathQString(WithTrailingDelimiter(PathText(QDir::toNativeSeparators(*chosen)))));
}

void TFrmaddfile::AddFileClick() {
    const QString saveTo = textsaveto->text();
    const QString source = textsourcefile->text();
    // The Save To directory is checked first, so when both paths are bad only its notice appears.
    // Each failing check leaves the dialog open with what was typed.
    if (saveTo.isEmpty() || !QFileInfo(saveTo).isDir()) {
        host_.Interaction().ShowNotice(this, QString::fromLatin1(kSaveToUnavailableNotice.data(),
                                                                 kSaveToUnavailableNotice.size()));
        return;
    }
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        host_.Interaction().ShowNotice(this, QString::fromLatin1(kSourceUnavailableNotice.data(),
                                                                 kSourceUnavailableNotice.size()));
        return;
    }
    // The row keeps the texts exactly as they stand in the edits. Typed paths are not converted to
    // native separators the way browsed ones are.
    batch_.AppendRow(source, saveTo);
    hide();
}

void TFrmaddfile::CancelClick() {
    hide();
}

// --- Lifetime ---------------------------------------------------------------------------

void CreateBatchForms(DialogHost& host) {
    // Deletes any earlier pair first, so calling this twice leaves one batch window and one
    // add-file dialog.
    ReleaseBatchForms();
    auto* batch = new TFrmbatch(host);
    BatchInstance() = batch;
    // The add-file dialog is built with the batch window as its parent and holds a reference to
    // it, so the batch window must exist first.
    AddFileInstance() = new TFrmaddfile(*batch, host);
}

void ShowBatchMode(DialogHost& host) {
    if (Frmbatch() == nullptr) CreateBatchForms(host);
    TFrmbatch* batch = Frmbatch();
    // A window that is already visible keeps the place the user gave it. Only a hidden window is
    // centred again on the main window's frame.
    if (!batch->isVisible()) {
        QRect placed(QPoint(0, 0), batch->frameGeometry().size());
        placed.moveCenter(host.HostWindow()->frameGeometry().center());
        batch->move(placed.topLeft());
        batch->show();
    }
    batch->raise();
    batch->activateWindow();
}

TFrmbatch* Frmbatch() {
    return BatchInstance().data();
}

TFrmaddfile* Frmaddfile() {
    return AddFileInstance().data();
}

void ReleaseBatchForms() {
    // The add-file dialog is the batch window's child, so it is deleted first. Deleting the batch
    // window would otherwise destroy it as well.
    delete AddFileInstance().data();
    AddFileInstance().clear();
    delete BatchInstance().data();
    BatchInstance().clear();
}

}  // namespace dorvane::ui
