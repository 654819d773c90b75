// Batch Mode as the user lives through it: rows added through the add-file dialog, the
// browse buttons answered by the scripted stand-in, and runs over a catalogue, a single
// file and a damaged file.

#include <filesystem>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "scripted_interaction.h"
#include "store/store_paths.h"
#include "ui/dialogs/batch_window.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/main/main_window.h"
#include "window_fixtures.h"

using namespace dorvane;
using namespace dorvane::ui;

namespace fs = std::filesystem;

namespace {

// Converts a std::string path from the fixtures to the QString that the widgets and boxes are
// compared against.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// These must match the dialog's notices character for character, because tests compare the shown
// box texts against them exactly.
const QString kSaveToMissing = QStringLiteral("The \"Save to\" path is unavailable!");
const QString kSourceMissing = QStringLiteral("The sourcefile is unavailable!");
// The path delimiter as a one-character string, used to build Save to paths that already end with
// it.
const QString kDelimiter = QString(QChar::fromLatin1(kPathDelimiter));

// The .eml files anywhere under directory.
int EmlFiles(const fs::path& directory) {
    // A directory the run never created counts as zero; recursive_directory_iterator would throw
    // on a missing path.
    if (!fs::is_directory(directory)) return 0;
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        // The comparison is case-sensitive, so only lowercase .eml names count.
        if (entry.is_regular_file() && entry.path().extension() == ".eml") ++count;
    }
    return count;
}

// A main window on a fixture store with the batch windows made as at start-up, and the
// batch window shown.
struct Session : dorvane::ui::test::WindowSession {
    // Batch and AddFile dereference Frmbatch() and Frmaddfile() unchecked, so the forms are
    // created here before anything else in the session touches them.
    Session() {
        CreateBatchForms(*Window);
        ShowBatchMode(*Window);
    }
    // Releasing the forms with the session gives each test function a fresh pair, while the
    // progress window is released only once, in cleanupTestCase.
    ~Session() { ReleaseBatchForms(); }

    TFrmbatch& Batch() const { return *Frmbatch(); }
    TFrmaddfile& AddFile() const { return *Frmaddfile(); }
    QString Out(const QString& name) const { return Store.Root.filePath(name); }

    // Types both paths into the add-file dialog, opened through "Add", and clicks Add File.
    void TypeRow(const QString& source, const QString& saveTo) {
        // Add opens the dialog without blocking, so the fields can be filled while it is shown.
        // When a check refuses the row, the dialog stays open with the entries kept.
        Batch().AddButton->click();
        AddFile().textsourcefile->setText(source);
        AddFile().textsaveto->setText(saveTo);
        AddFile().AddFileButton->click();
    }
    // Each row flattens to "source|saveTo", so a whole list is checked with one QCOMPARE. For
    // example, Inbox.dbx saved to the other directory gives "<store>/Inbox.dbx|<other dir>".
    QStringList Rows() const {
        QStringList rows;
        for (int row = 0; row < Batch().RowCount(); ++row) {
            rows << Batch().SourceFileAt(row) + QLatin1Char('|') + Batch().SaveToAt(row);
        }
        return rows;
    }
    // Boxes accumulate across actions, in the order shown, until a test clears Interaction.Boxes.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const auto& box : Interaction.Boxes) texts << box.Text;
        return texts;
    }
};

}  // namespace

class BatchWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // The progress window outlives the sessions, so it is released once after every test function
    // has run.
    void cleanupTestCase() { ReleaseFrmProgress(); }

    void windowsAndTheirShowing() {
        Session s;
        TFrmbatch& batch = s.Batch();
        QVERIFY(batch.isVisible());
        QCOMPARE(batch.windowTitle(), QStringLiteral("Batch Mode"));
        QCOMPARE(batch.size(), QSize(477, 268));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(batch.minimumSize(), batch.maximumSize());
        QCOMPARE(batch.ListFile->objectName(), QStringLiteral("ListFile"));
        QCOMPARE(batch.ListFile->headerItem()->text(0), QStringLiteral("SourceFile"));
        QCOMPARE(batch.ListFile->headerItem()->text(1), QStringLiteral("Save to"));
        QCOMPARE(batch.ListFile->columnWidth(0), 210);
        QCOMPARE(batch.ListFile->columnWidth(1), 150);
        QCOMPARE(batch.ListFile->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(batch.ListFile->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(batch.StartButton->geometry(), QRect(376, 152, 89, 41));

        TFrmaddfile& add = s.AddFile();
        QVERIFY(!add.isVisible());
        QCOMPARE(add.windowTitle(), QStringLiteral("Please add DBX file"));
        QCOMPARE(add.size(), QSize(418, 171));
        QCOMPARE(add.pos(), QPoint(261, 210));
        QCOMPARE(add.textsourcefile->objectName(), QStringLiteral("textsourcefile"));

        // "Add" opens the dialog without waiting for it and without clearing its fields.
        add.textsourcefile->setText(QStringLiteral("kept"));
        batch.AddButton->click();
        QVERIFY(add.isVisible());
        QVERIFY(add.isModal());
        QCOMPARE(add.textsourcefile->text(), QStringLiteral("kept"));
        // Cancel hides the dialog without adding a row.
        add.CancelButton->click();
        QVERIFY(!add.isVisible());
        QCOMPARE(batch.RowCount(), 0);

        // Closed, the window is only hidden: the command shows the same one, rows and all.
        TFrmbatch* before = &batch;
        // A valid row (an existing Inbox.dbx and an existing directory), so there is something
        // that must survive closing.
        s.TypeRow(Q(s.Store.StorePath("Inbox.dbx")), Q(s.Store.OtherDir));
        batch.CloseButton->click();
        QVERIFY(!batch.isVisible());
        ShowBatchMode(*s.Window);
        // Comparing pointers shows that the window object was reused, not recreated.
        QCOMPARE(Frmbatch(), before);
        QVERIFY(batch.isVisible());
        QCOMPARE(batch.RowCount(), 1);
        // Showing a window that is already visible leaves it visible.
        ShowBatchMode(*s.Window);
        QVERIFY(batch.isVisible());
    }

    // The order of the rows shows that Save to is checked before the source. When both are wrong,
    // only the Save to notice appears.
    void addFileChecks_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("saveTo");
        QTest::addColumn<QString>("notice");  // empty: the row is added
        QTest::newRow("both wrong: Save to first") << "@missing"
                                                   << "@dir/nowhere" << kSaveToMissing;
        QTest::newRow("both empty") << ""
                                    << "" << kSaveToMissing;
        // A Save to that names an existing file rather than a directory is refused like a missing
        // one.
        QTest::newRow("Save to names a file") << "@Inbox"
                                              << "@Inbox" << kSaveToMissing;
        QTest::newRow("missing source") << "@missing"
                                        << "@dir" << kSourceMissing;
        QTest::newRow("source is a directory") << "@dir"
                                               << "@dir" << kSourceMissing;
        QTest::newRow("Save to without delimiter") << "@Inbox"
                                                   << "@dir" << QString();
        QTest::newRow("Save to with delimiter") << "@Inbox"
                                                << "@dir/" << QString();
        // The source only has to be an existing file; its contents are not examined when a row is
        // added.
        QTest::newRow("not a DBX file") << "@notes"
                                        << "@dir" << QString();
    }

    void addFileChecks() {
        QFETCH(QString, source);
        QFETCH(QString, saveTo);
        QFETCH(QString, notice);
        Session s;
        // Creates the non-DBX file that the @notes token refers to.
        std::ofstream(s.Store.OtherPath("notes.txt")) << "not mail\n";
        // '@' names stand for paths in this session's store.
        const auto path = [&](QString text) {
            text.replace(QStringLiteral("@Inbox"), Q(s.Store.StorePath("Inbox.dbx")));
            text.replace(QStringLiteral("@missing"), Q(s.Store.StorePath("Gone.dbx")));
            text.replace(QStringLiteral("@notes"), Q(s.Store.OtherPath("notes.txt")));
            // @dir/ must be replaced before @dir. The other order would turn "@dir/" into the
            // directory followed by a literal slash instead of kDelimiter.
            text.replace(QStringLiteral("@dir/"), Q(s.Store.OtherDir) + kDelimiter);
            text.replace(QStringLiteral("@dir"), Q(s.Store.OtherDir));
            return text;
        };
        source = path(source);
        saveTo = path(saveTo);
        s.TypeRow(source, saveTo);
        if (notice.isEmpty()) {
            // On success no box is shown, the row is added exactly as typed and the dialog hides.
            QVERIFY(s.Interaction.Boxes.empty());
            QCOMPARE(s.Rows(), QStringList{source + QLatin1Char('|') + saveTo});
            QVERIFY(!s.AddFile().isVisible());
            // The dialog keeps its entries: the same row can be added again at once.
            s.TypeRow(source, saveTo);
            // Duplicates are allowed, so the identical second row is added too.
            QCOMPARE(s.Batch().RowCount(), 2);
        } else {
            // Exactly one notice, which proves that a refused Save to stops the source check from
            // being reported as well.
            QCOMPARE(s.BoxTexts(), QStringList{notice});
            QCOMPARE(s.Batch().RowCount(), 0);
            // On refusal the dialog stays open with the typed text, so the user can correct it.
            QVERIFY(s.AddFile().isVisible());
            QCOMPARE(s.AddFile().textsourcefile->text(), source);
            QCOMPARE(s.AddFile().textsaveto->text(), saveTo);
        }
    }

    void browseButtons() {
        Session s;
        TFrmaddfile& add = s.AddFile();
        const QString dir = Q(s.Store.OtherDir);
        const QString inbox = Q(s.Store.StorePath("Inbox.dbx"));
        // Answers are consumed in order: the first source browse gets Inbox.dbx, and the second
        // gets an empty string, which acts as cancel.
        s.Interaction.NextBatchFiles = {inbox, QString()};
        // One answer for each of the three Save to clicks: a plain directory, a cancel, and a
        // directory already ending in the delimiter.
        s.Interaction.NextDirectories = {dir, QString(), dir + kDelimiter};
        s.Batch().AddButton->click();

        add.SourceBrowseButton->click();
        QCOMPARE(add.textsourcefile->text(), inbox);
        add.SourceBrowseButton->click();  // cancelled: nothing changes
        QCOMPARE(add.textsourcefile->text(), inbox);

        add.SaveToBrowseButton->click();
        // The delimiter is appended when the chosen directory lacks it.
        QCOMPARE(add.textsaveto->text(), dir + kDelimiter);
        add.textsaveto->setText(QStringLiteral("typed"));
        add.SaveToBrowseButton->click();  // cancelled: nothing changes, nothing said
        QCOMPARE(add.textsaveto->text(), QStringLiteral("typed"));
        add.SaveToBrowseButton->click();  // already ends with the delimiter
        // The delimiter is not doubled; a path already ending with it is kept as chosen.
        QCOMPARE(add.textsaveto->text(), dir + kDelimiter);

        // Every Save to browse, cancelled or not, opened the directory chooser with the same
        // title.
        QCOMPARE(s.Interaction.DirectoryTitles,
                 std::vector<QString>(3, QStringLiteral("Please Choose A Directory")));
        QVERIFY(s.Interaction.Boxes.empty());
        QCOMPARE(s.Interaction.UnexpectedChoosers, 0);
        // Add File takes whatever the browse buttons left in the fields.
        add.AddFileButton->click();
        QCOMPARE(s.Rows(), QStringList{inbox + QLatin1Char('|') + dir + kDelimiter});
    }

    void removeRows() {
        Session s;
        const QString dir = Q(s.Store.OtherDir);
        // Upper.DBX has an uppercase extension and is accepted like the others.
        for (const char* name : {"Inbox.dbx", "Garden.dbx", "Upper.DBX"}) {
            s.TypeRow(Q(s.Store.StorePath(name)), dir);
        }
        QTreeWidget* list = s.Batch().ListFile;
        list->clearSelection();
        // With an empty selection Remove leaves all three rows.
        s.Batch().RemoveButton->click();  // nothing selected: nothing goes
        QCOMPARE(s.Batch().RowCount(), 3);
        // Only the middle row goes, and the other two keep their order.
        list->setCurrentItem(list->topLevelItem(1));
        s.Batch().RemoveButton->click();
        QCOMPARE(s.Rows(), (QStringList{Q(s.Store.StorePath("Inbox.dbx")) + "|" + dir,
                                        Q(s.Store.StorePath("Upper.DBX")) + "|" + dir}));
    }

    void startRunsEveryRow() {
        Session s;
        // The add-file checks want the directories to exist.
        for (const char* name : {"all", "single", "salvaged", "tiny", "gone"}) {
            // The output directories are made before any row is typed, because a missing Save to
            // is refused.
            QDir().mkdir(s.Out(name));
        }
        s.TypeRow(Q(s.Store.StorePath("folders.dbx")), s.Out("all"));
        s.TypeRow(Q(s.Store.OtherPath("Single.dbt")), s.Out("single"));
        // A Save to ending in the delimiter is accepted as well.
        s.TypeRow(Q(s.Store.OtherPath("Damaged.dbx")), s.Out("salvaged") + kDelimiter);
        s.TypeRow(Q(s.Store.OtherPath("tiny.dbx")), s.Out("tiny"));
        // Rows are checked when added; a file gone by the run is counted, not fatal.
        std::ofstream(s.Store.OtherPath("gone.dbx")) << "x";
        s.TypeRow(Q(s.Store.OtherPath("gone.dbx")), s.Out("gone"));
        // The file is removed after its row was accepted, so the run meets a missing source.
        fs::remove(s.Store.OtherPath("gone.dbx"));
        QCOMPARE(s.Batch().RowCount(), 5);

        QStringList seen;
        // The flag starts true and is ANDed on every label update. A single update with a window
        // enabled or the progress window hidden makes it false for good.
        bool lockedWhileRunning = true;
        QObject::connect(
            &FrmProgress(), &TFrmProgress::LabelSet, s.Window.get(), [&](const QString& label) {
                // The title carries the current file's name after "---" and the label the count.
                // For example, "processing---folders.dbx" plus "1/5".
                seen << FrmProgress().Title() + " " + label;
                lockedWhileRunning = lockedWhileRunning && !s.Window->isEnabled() &&
                                     !s.Batch().isEnabled() && FrmProgress().isVisible();
            });
        // The whole run completes inside this click, so the checks below read its results
        // directly.
        s.Batch().StartButton->click();

        QVERIFY(lockedWhileRunning);
        // Six updates for five rows: one before the first row (0/5), then one per row, including
        // gone.dbx.
        QCOMPARE(seen, (QStringList{"processing 0/5", "processing---folders.dbx 1/5",
                                    "processing---Single.dbt 2/5", "processing---Damaged.dbx 3/5",
                                    "processing---tiny.dbx 4/5", "processing---gone.dbx 5/5"}));
        // The 7 + 2 + 3 messages checked here add up to the 12 in the summary; tiny.dbx adds none.
        QCOMPARE(EmlFiles(s.Out("all").toStdString()), 7);
        QVERIFY(fs::is_directory(s.Out("all").toStdString() + "/Outlook Express"));
        QCOMPARE(EmlFiles(s.Out("single").toStdString()), 2);
        QCOMPARE(EmlFiles(s.Out("salvaged").toStdString()), 3);
        // tiny.dbx is read and holds nothing; Missing.dbx of the catalogue and gone.dbx fail.
        QCOMPARE(s.BoxTexts(),
                 QStringList{"12 messages written from 6 files. 2 could not be written or read."});
        // Rows remain after a run, so Start can be pressed again.
        QCOMPARE(s.Batch().RowCount(), 5);
        QVERIFY(s.Window->isEnabled());
        QVERIFY(s.Batch().isEnabled());
        QVERIFY(!FrmProgress().isVisible());
        // The title falls back to plain "processing" once the run ends.
        QCOMPARE(FrmProgress().Title(), QStringLiteral("processing"));
        // The busy cursor has been restored.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void cancelStopsBetweenRows() {
        Session s;
        for (const char* name : {"one", "two", "three"}) QDir().mkdir(s.Out(name));
        s.TypeRow(Q(s.Store.OtherPath("Single.dbt")), s.Out("one"));
        s.TypeRow(Q(s.Store.OtherPath("Damaged.dbx")), s.Out("two"));
        s.TypeRow(Q(s.Store.OtherPath("Elsewhere.dbx")), s.Out("three"));
        // Cancel twice once the first row is done: the run stops once, before the second.
        QObject::connect(&FrmProgress(), &TFrmProgress::LabelSet, s.Window.get(),
                         [](const QString& label) {
                             // Reacts only to the label reported after the first row. The second
                             // click checks that a repeated cancel does no more than the first.
                             if (label != QStringLiteral("1/3")) return;
                             FrmProgress().FlatButton1->click();
                             FrmProgress().FlatButton1->click();
                         });
        s.Batch().StartButton->click();
        QCOMPARE(EmlFiles(s.Out("one").toStdString()), 2);
        // Neither later row was started, so their directories stay empty.
        QCOMPARE(EmlFiles(s.Out("two").toStdString()), 0);
        QCOMPARE(EmlFiles(s.Out("three").toStdString()), 0);
        // The summary counts only the one row that finished.
        QCOMPARE(s.BoxTexts(), QStringList{"2 messages written from 1 files."});
        QVERIFY(s.Window->isEnabled());
        QVERIFY(!FrmProgress().isVisible());

        // The next run starts afresh.
        s.Interaction.Boxes.clear();
        // The handler is removed so that the second run is not cancelled too.
        QObject::disconnect(&FrmProgress(), &TFrmProgress::LabelSet, s.Window.get(), nullptr);
        s.Batch().StartButton->click();
        // The row skipped before now writes its three messages, giving 2 + 3 + 3 = 8 across the
        // three files.
        QCOMPARE(EmlFiles(s.Out("three").toStdString()), 3);
        QCOMPARE(s.BoxTexts(), QStringList{"8 messages written from 3 files."});
    }

    void unwritableFilesAreReported() {
        Session s;
        const QString out = s.Out("out");
        QDir().mkdir(out);
        s.TypeRow(Q(s.Store.OtherPath("Single.dbt")), out);
        // A first run that succeeds, to learn the names of the two message files Single.dbt
        // produces.
        s.Batch().StartButton->click();
        // A directory standing where each message file goes makes every write fail.
        QStringList written;
        for (const auto& entry : fs::directory_iterator(out.toStdString())) {
            written << Q(entry.path().string());
        }
        written.sort();
        QCOMPARE(written.size(), 2);
        for (const QString& file : written) {
            QVERIFY(QFile::remove(file));
            // Each written file is replaced by a directory of the same name.
            QVERIFY(QDir().mkdir(file));
        }
        s.Interaction.Boxes.clear();
        s.Batch().StartButton->click();
        // value(0) yields an empty string if no box appeared, so the startsWith check fails with
        // that text instead of crashing.
        const QString notice = s.BoxTexts().value(0);
        QVERIFY2(
            notice.startsWith("0 messages written from 1 files. 2 could not be written or read.\n"
                              "2 messages could not be written.\n"),
            qPrintable(notice));
        // Everything after the second newline is the path of one failed file, and it must be one
        // of the two replaced.
        QVERIFY(written.contains(notice.section(QLatin1Char('\n'), 2)));
        // One box for the whole run, not one per failure.
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
    }
};

QTEST_MAIN(BatchWindowTest)
#include "batch_window_test.moc"
