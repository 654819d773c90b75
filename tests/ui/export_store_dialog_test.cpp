// File > Export Store as the user lives through it: the dialog's choices, runs on the
// fixture store in each format, the manifest, Cancel and the box at the end, every chooser
// and box answered by the scripted stand-in.

#include <filesystem>
#include <fstream>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "scripted_interaction.h"
#include "ui/dialogs/export_store_dialog.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/main/main_window.h"
#include "window_fixtures.h"

using namespace dorvane;
using namespace dorvane::ui;

namespace fs = std::filesystem;

// Registers ExportFormat with Qt's metatype system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(dorvane::ExportFormat)

namespace {

// Ends in a Unicode ellipsis, which ActionByCaption must be given exactly.
const QString kExportStore = QStringLiteral("Export Store\u2026");

// Converts a std::string path to the QString form that the widgets and boxes use.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The messages under root in any format: files of their own (.eml, a Maildir's cur/) and
// the "From " lines that begin an mbox's messages (a body's are quoted).
int MessagesOnDisk(const fs::path& root) {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The manifest is skipped so its lines never count as messages.
        if (!entry.is_regular_file() || entry.path().filename() == "manifest.jsonl") continue;
        // Any regular file in a directory named cur counts as one Maildir message, whatever its
        // name.
        if (entry.path().extension() == ".eml" || entry.path().parent_path().filename() == "cur") {
            ++count;
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        // rfind at position 0 tests whether the line starts with "From ", and the bool adds 0 or 1
        // to the count.
        for (std::string line; std::getline(in, line);) count += line.rfind("From ", 0) == 0;
    }
    return count;
}

// Counts lines as getline reads them, so a final line without a newline still counts.
int LineCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    int count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
}

struct Session : dorvane::ui::test::WindowSession {
    // The dialog, opened through the menu item.
    ExportStoreDialog* Open() {
        Window->ActionByCaption(kExportStore)->trigger();
        // findChild yields null when the menu item showed a box instead of opening the dialog,
        // which menuItemAndWhatItNeeds relies on.
        return Window->findChild<ExportStoreDialog*>();
    }
    // Chooses format and the other options, the destination through the chooser, and
    // clicks Export.
    void Export(ExportStoreDialog& dialog, ExportFormat format, const QString& destination,
                bool manifest) {
        // The format is found by the int stored as item data, not by its position in the box.
        dialog.FormatBox->setCurrentIndex(dialog.FormatBox->findData(static_cast<int>(format)));
        dialog.ManifestBox->setChecked(manifest);
        // The answer is queued before Browse, which takes it from the directory chooser.
        Interaction.NextDirectories.push_back(destination);
        dialog.BrowseButton->click();
        // The export runs to completion inside this click, so callers check the results right
        // after it.
        dialog.ExportButton->click();
    }
    QString Out(const QString& name) const { return Store.Root.filePath(name); }
    // Idle means the window is enabled again, the busy cursor is gone and the progress window is
    // hidden.
    bool Idle() const {
        return Window->isEnabled() && QApplication::overrideCursor() == nullptr &&
               !FrmProgress().isVisible();
    }
};

}  // namespace

class ExportStoreDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanupTestCase() { ReleaseFrmProgress(); }

    // The item sits in the File menu right after "Open DBX File"; without a store loaded it
    // says what is needed instead of opening the dialog.
    void menuItemAndWhatItNeeds() {
        Session s;
        QAction* open = s.Window->ActionByCaption(QStringLiteral("Open DBX File"));
        QMenu* file = s.Window->menuBar()->actions().front()->menu();
        QCOMPARE(file->title(), QStringLiteral("File"));
        QCOMPARE(file->actions().size(), 5);
        QCOMPARE(file->actions()[0], open);
        QCOMPARE(file->actions()[1], s.Window->ActionByCaption(kExportStore));
        QCOMPARE(file->actions()[2]->text(), QStringLiteral("Find Mail Stores\u2026"));
        QCOMPARE(file->actions()[4]->text(), QStringLiteral("Exit"));

        // A single message file, not a catalogue, so Export Store has no store to work on.
        s.Interaction.NextMailFiles.push_back(Q(s.Store.OtherPath("Single.dbt")));
        s.Window->OpenMailFile();
        // Boxes from opening the file are cleared so that only the refusal is counted.
        s.Interaction.Boxes.clear();
        QVERIFY(s.Open() == nullptr);
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
        QCOMPARE(s.Interaction.Boxes[0].Text,
                 QStringLiteral("Export Store writes a whole store: open its folders.dbx first."));

        // Another catalogue opened: that is the store exported.
        s.Interaction.NextMailFiles.push_back(Q(s.Store.OtherPath("folders.dbx")));
        s.Window->OpenMailFile();
        ExportStoreDialog* dialog = s.Open();
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isVisible());
        // Exports the store of the catalogue just opened, whose four messages and Elsewhere folder
        // differ from the main fixture store's.
        s.Export(*dialog, ExportFormat::Eml, s.Out("other"), false);
        QCOMPARE(MessagesOnDisk(s.Out("other").toStdString()), 4);
        QVERIFY(fs::is_directory(s.Out("other").toStdString() + "/Outlook Express/Elsewhere"));
    }

    void choicesMakeTheSettings_data() {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("attachments");  // as ticked
        QTest::addColumn<bool>("manifest");
        QTest::addColumn<bool>("attachmentsOffered");
        QTest::addColumn<bool>("encodesHeaders");
        QTest::newRow("eml, everything")
            << ExportFormat::Eml << true << true << true << true << false;
        QTest::newRow("eml, nothing")
            << ExportFormat::Eml << false << false << false << true << false;
        QTest::newRow("mbox") << ExportFormat::Mbox << false << true << false << false << false;
        QTest::newRow("thunderbird")
            << ExportFormat::Thunderbird << true << true << true << false << true;
        QTest::newRow("maildir") << ExportFormat::Maildir << false << false << true << false
                                 << true;
    }

    void choicesMakeTheSettings() {
        QFETCH(ExportFormat, format);
        QFETCH(bool, deleted);
        QFETCH(bool, attachments);
        QFETCH(bool, manifest);
        QFETCH(bool, attachmentsOffered);
        QFETCH(bool, encodesHeaders);
        Session s;
        ExportStoreDialog* dialog = s.Open();
        QVERIFY(dialog != nullptr);
        QStringList formats;
        for (int i = 0; i < dialog->FormatBox->count(); ++i)
            formats << dialog->FormatBox->itemText(i);
        QCOMPARE(formats,
                 QStringList({"EML folders", "mbox folders", "Thunderbird folders", "Maildir"}));
        dialog->FormatBox->setCurrentIndex(dialog->FormatBox->findData(static_cast<int>(format)));
        dialog->DestinationEdit->setText(s.Out("out"));
        dialog->DeletedBox->setChecked(deleted);
        dialog->AttachmentsBox->setChecked(attachments);
        dialog->ManifestBox->setChecked(manifest);
        QCOMPARE(dialog->AttachmentsBox->isEnabled(), attachmentsOffered);
        const bool thunderbird = format == ExportFormat::Thunderbird;
        // isVisibleTo judges the note relative to the dialog, whether or not the dialog itself is
        // on screen.
        QCOMPARE(dialog->FormatNote->isVisibleTo(dialog), thunderbird);
        QCOMPARE(
            dialog->FormatNote->text(),
            QStringLiteral("Close Thunderbird, copy the folders into your profile's Mail/Local "
                           "Folders/ directory, then start Thunderbird."));

        // AttachmentsBeside holds only when the box is both ticked and enabled, so a greyed-out
        // tick reads as false.
        const StoreExportChoices choices = dialog->Choices();
        QCOMPARE(choices.Format, format);
        QCOMPARE(Q(choices.Destination), s.Out("out"));
        QCOMPARE(choices.IncludeDeleted, deleted);
        QCOMPARE(choices.AttachmentsBeside, attachments && attachmentsOffered);
        QCOMPARE(choices.WriteManifest, manifest);

        // Creates the destination before starting the run directly, without going through the
        // Export button.
        fs::create_directories(choices.Destination);
        // Only the settings derived from the choices are inspected; the run is not driven any
        // further.
        ExportRun run = StartStoreExport(choices, s.Store.StorePath("folders.dbx"));
        const ExportSettings& settings = run.Settings();
        QCOMPARE(settings.Format, format);
        QCOMPARE(settings.IncludeDeleted, deleted);
        QCOMPARE(static_cast<bool>(settings.EncodeHeaders), encodesHeaders);
        QCOMPARE(static_cast<bool>(settings.WriteBeside), attachments && attachmentsOffered);
        // Outcomes is set exactly when a manifest is requested.
        QCOMPARE(static_cast<bool>(settings.Outcomes), manifest);
        QVERIFY(settings.StableNames);
        QVERIFY(settings.RefuseForeignFiles);
        // The manifest lies directly in the destination, as manifest.jsonl.
        QCOMPARE(Q(StoreManifestPath(choices.Destination)), s.Out("out") + "/manifest.jsonl");
    }

    void runWritesTheChosenFormat_data() {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("inboxPlace");  // under DEST: a file or directory it makes
        QTest::addColumn<bool>("manifest");
        QTest::newRow("eml") << ExportFormat::Eml << "Outlook Express/Inbox" << false;
        QTest::newRow("mbox") << ExportFormat::Mbox << "Outlook Express/Inbox/Inbox.mbox" << true;
        QTest::newRow("thunderbird")
            << ExportFormat::Thunderbird << "Outlook Express.sbd/Projects.sbd/Garden" << true;
        QTest::newRow("maildir") << ExportFormat::Maildir << "Outlook Express/Inbox/cur" << false;
    }

    // Every folder in its format's layout; the box names the destination, the counts and
    // the folder whose file is missing; the manifest holds a line per message and its summary.
    void runWritesTheChosenFormat() {
        QFETCH(ExportFormat, format);
        QFETCH(QString, inboxPlace);
        QFETCH(bool, manifest);
        Session s;
        ExportStoreDialog* dialog = s.Open();
        QVERIFY(dialog != nullptr);
        const QString out = s.Out("out");
        s.Export(*dialog, format, out, manifest);
        QVERIFY(!dialog->isVisible());
        QVERIFY(s.Idle());

        const std::string dest = out.toStdString();
        // inboxPlace is a file for mbox and a directory for the other formats.
        QVERIFY(fs::exists(dest + "/" + inboxPlace.toStdString()));
        // Seven messages in every format, counted as files or as "From " lines as the layout
        // needs.
        QCOMPARE(MessagesOnDisk(dest), 7);
        if (format == ExportFormat::Maildir) {
            // Four of the seven messages are in Inbox, and in Maildir each one is its own file in
            // cur.
            QCOMPARE(std::distance(fs::directory_iterator(dest + "/Outlook Express/Inbox/cur"),
                                   fs::directory_iterator()),
                     4);
        }
        const std::string manifestPath = dest + "/manifest.jsonl";
        QCOMPARE(fs::exists(manifestPath), manifest);
        // One line per message plus a summary line: 7 + 1.
        if (manifest) QCOMPARE(LineCount(manifestPath), 7 + 1);
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
        // The box names the destination, the counts, the manifest path only when one was
        // requested, and the first failure: Missing.dbx, whose file does not exist.
        QCOMPARE(s.Interaction.Boxes[0].Text,
                 "The store was exported to " + out +
                     ".\n6 folders, 7 messages written, 0 messages recovered, 0 unchanged, 1 "
                     "failures." +
                     (manifest ? "\nManifest: " + out + "/manifest.jsonl" : QString()) +
                     "\nFirst failure: " + Q(s.Store.StorePath("Missing.dbx")) +
                     ": No such file or directory");
        // The status note repeats the counts line of the box.
        QCOMPARE(
            s.Window->StatusNoteText(),
            QStringLiteral(
                "6 folders, 7 messages written, 0 messages recovered, 0 unchanged, 1 failures."));
        QCOMPARE(s.Interaction.UnexpectedChoosers, 0);
    }

    // Cancel after the first message: it is written whole, nothing after it, and the
    // manifest records exactly that one.
    void cancelEndsTheRunAfterTheMessageInHand() {
        Session s;
        QStringList titles;
        // The Cancel click is queued with a zero-delay timer, so it runs when the event loop next
        // turns rather than inside the signal.
        auto watch = connect(&FrmProgress(), &TFrmProgress::LabelSet, this, [&] {
            titles << FrmProgress().Title();
            QTimer::singleShot(0, FrmProgress().FlatButton1, &QPushButton::click);
        });
        ExportStoreDialog* dialog = s.Open();
        QVERIFY(dialog != nullptr);
        const QString out = s.Out("cancelled");
        s.Export(*dialog, ExportFormat::Maildir, out, true);
        disconnect(watch);
        // A single title, because the run never moved past Inbox.
        QCOMPARE(titles, QStringList({"Exporting Outlook Express/Inbox"}));
        QVERIFY(s.Idle());
        QCOMPARE(MessagesOnDisk(out.toStdString()), 1);
        // One message line plus the summary line: 1 + 1.
        QCOMPARE(LineCount(out.toStdString() + "/manifest.jsonl"), 1 + 1);
        // back() takes the last box, the one shown at the end of the run.
        QVERIFY(s.Interaction.Boxes.back().Text.startsWith(
            "Export cancelled; what was written until then is in " + out +
            ".\n6 folders, 1 messages written,"));
    }
};

QTEST_MAIN(ExportStoreDialogTest)
#include "export_store_dialog_test.moc"
