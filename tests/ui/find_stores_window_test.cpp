// File > Find Mail Stores as the user lives through it, on a small disk of an old computer
// written at test time: the list of what was found, a double-click that opens a store or a
// loose file in the main window, and Rescue All with its choices, its output, its manifest
// and the box at the end; every chooser and box answered by the scripted stand-in.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
#include <QTreeWidget>
#include <QtTest>

#include "mail_store_builder.h"
#include "scripted_interaction.h"
#include "ui/dialogs/export_store_dialog.h"
#include "ui/dialogs/find_stores_window.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/main/folder_tree_view.h"
#include "ui/main/main_window.h"
#include "window_fixtures.h"

using namespace dorvane;
using namespace dorvane::ui;

namespace fs = std::filesystem;

namespace {

const QString kFindStores = QStringLiteral("Find Mail Stores\u2026");
const std::string kIdentity = "{77777777-7777-7777-7777-777777777777}";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::vector<fixture::MessageSpec> Messages(int count) {
    std::vector<fixture::MessageSpec> messages;
    for (int i = 1; i <= count; ++i) {
        fixture::MessageSpec message{"Ann <ann@example.org>",
                                     "",
                                     "dave@example.org",
                                     "Note " + std::to_string(i),
                                     "",
                                     fixture::FileTimeOf(2004, 3, i),
                                     ""};
        message.Text =
            fixture::ComposeMessageText(message, "Mon, 1 Mar 2004 09:15:00 +0000", "Hello.\r\n");
        messages.push_back(message);
    }
    return messages;
}

// One user's store in the usual place of an identity (no hive: the owner comes from the
// path), with an Inbox of two messages and Sent Items of one; and a loose copy of a
// folder file on a stick, with one message.
struct OldDisk {
    std::string Root;
    std::string Store;
    std::string Loose;

    explicit OldDisk(const std::string& root) : Root(root) {
        Store = root + "/Documents and Settings/dave/Local Settings/Application Data/Identities/" +
                kIdentity + "/Microsoft/Outlook Express";
        fs::create_directories(Store);
        fixture::BuildMessageFile(Messages(2)).Save(Store + "/Inbox.dbx");
        fixture::BuildMessageFile(Messages(1)).Save(Store + "/Sent Items.dbx");
        fixture::BuildCatalogue(
            {{"Inbox", 2, 1, "Inbox.dbx"}, {"Sent Items", 3, 1, "Sent Items.dbx"}})
            .Save(Store + "/folders.dbx");
        fs::create_directories(root + "/Stick");
        Loose = root + "/Stick/Inbox.dbx.bak";
        fixture::BuildMessageFile(Messages(1)).Save(Loose);
    }
};

int MessagesOnDisk(const fs::path& root) {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().parent_path().filename() == "cur") ++count;
    }
    return count;
}

int LineCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    int count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
}

struct Session : dorvane::ui::test::WindowSession {
    OldDisk Disk{Store.Root.filePath("disk").toStdString()};

    // The window, opened through the menu item on the disk.
    FindStoresWindow* Find() {
        Interaction.NextDirectories.push_back(Q(Disk.Root));
        Window->ActionByCaption(kFindStores)->trigger();
        return Window->findChild<FindStoresWindow*>();
    }
    QString Out(const QString& name) const { return Store.Root.filePath(name); }
};

QStringList RowTexts(const QTreeWidgetItem* row) {
    QStringList texts;
    for (int column = 0; column < FindStoresWindow::Columns; ++column) {
        texts << row->text(column);
    }
    return texts;
}

}  // namespace

class FindStoresWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanupTestCase() { ReleaseFrmProgress(); }

    // The item stands right after "Export Store…"; it asks for the directory and lists the
    // store with its owner from the path and its counts, then the loose file.
    void listsWhatIsFound() {
        Session s;
        QMenu* file = s.Window->menuBar()->actions().front()->menu();
        QCOMPARE(file->actions().size(), 5);
        QCOMPARE(file->actions()[1],
                 s.Window->ActionByCaption(QStringLiteral("Export Store\u2026")));
        QCOMPARE(file->actions()[2], s.Window->ActionByCaption(kFindStores));

        FindStoresWindow* window = s.Find();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QCOMPARE(s.Interaction.DirectoryTitles, std::vector<QString>({"Find Mail Stores"}));
        QCOMPARE(window->StoreList->topLevelItemCount(), 2);
        QCOMPARE(RowTexts(window->StoreList->topLevelItem(0)),
                 QStringList({"store", "dave", Q(kIdentity), "", "3", "0", Q(s.Disk.Store)}));
        QCOMPARE(RowTexts(window->StoreList->topLevelItem(1)),
                 QStringList({"file", "", "", "", "1", "0", Q(s.Disk.Loose)}));
        QCOMPARE(window->SummaryLabel->text(),
                 Q(s.Disk.Root) + ": 1 stores, 1 loose files, 0 missing stores.");
        QVERIFY(window->RescueButton->isEnabled());
        QCOMPARE(s.Interaction.UnexpectedChoosers, 0);
    }

    // A warning of the walk (a directory it could not read) is told above the list, with
    // how many there were; a missing store's row says where the registry had it.
    void warningsAndMissingStoresAreTold() {
        discovery::FindResult found;
        found.Warnings.push_back({"/media/old/Locked", {"cannot be read: Permission denied"}});
        found.Warnings.push_back({"/media/old/Mail/Inbox.dbx", {"damaged"}});
        found.Missing.push_back({"D:\\Mail", {"bob", "{4}", "Bob"}, "/media/old/NTUSER.DAT"});
        QCOMPARE(Q(FindSummary("/media/old", found)),
                 QStringLiteral("/media/old: 0 stores, 0 loose files, 1 missing stores. 2 "
                                "warnings; the first: /media/old/Locked: cannot be read: "
                                "Permission denied"));
        test::ScriptedInteraction interaction;
        FindStoresWindow window(nullptr, interaction, "/media/old", found, {}, {});
        QVERIFY(!window.RescueButton->isEnabled());
        QTreeWidgetItem* row = window.StoreList->topLevelItem(0);
        QCOMPARE(RowTexts(row), QStringList({"missing", "bob", "{4}", "Bob", "", "", "D:\\Mail"}));
        window.OpenRow(row);
        QCOMPARE(interaction.Boxes.size(), std::size_t{1});
        QCOMPARE(interaction.Boxes[0].Text,
                 QStringLiteral("This store is not on the disk; the registry recorded it at "
                                "D:\\Mail."));
    }

    // Cancelling the directory chooser opens nothing.
    void cancelledChooserOpensNothing() {
        Session s;
        s.Interaction.NextDirectories.push_back(QString());
        s.Window->ActionByCaption(kFindStores)->trigger();
        QVERIFY(s.Window->findChild<FindStoresWindow*>() == nullptr);
        QVERIFY(s.Interaction.Boxes.empty());
    }

    // A store's row opens its catalogue in the main window, whose tree then shows its
    // folders; a loose file's row opens that file, its messages in the list.
    void doubleClickOpensInTheMainWindow() {
        Session s;
        FindStoresWindow* window = s.Find();
        QVERIFY(window != nullptr);
        emit window->StoreList->itemDoubleClicked(window->StoreList->topLevelItem(0), 0);
        QCOMPARE(Q(s.Window->State().Catalogue), Q(s.Disk.Store + "/folders.dbx"));
        QStringList folders;
        for (QTreeWidgetItem* node = s.Window->ListFolder()->topLevelItem(0); node != nullptr;
             node = s.Window->ListFolder()->itemBelow(node)) {
            folders << node->text(0);
        }
        QVERIFY2(folders.contains("Inbox") && folders.contains("Sent Items"),
                 qPrintable(folders.join(", ")));

        emit window->StoreList->itemDoubleClicked(window->StoreList->topLevelItem(1), 0);
        QCOMPARE(Q(s.Window->State().CurrentMailFile), Q(s.Disk.Loose));
        QCOMPARE(s.Window->ShownRowCount(), 1);
        QVERIFY(s.Interaction.Boxes.empty());
    }

    // Rescue All asks for the choices in the Export Store dialog, its manifest always on,
    // writes every store under its owner and every loose file under "Loose files", one
    // manifest for all, and ends with a box naming the place and the counts.
    void rescueAllWritesEverything() {
        Session s;
        FindStoresWindow* window = s.Find();
        QVERIFY(window != nullptr);
        window->RescueButton->click();
        ExportStoreDialog* choices = window->RescueChoices();
        QVERIFY(choices != nullptr);
        QVERIFY(choices->isVisible());
        QCOMPARE(choices->windowTitle(), QStringLiteral("Rescue All"));
        QVERIFY(choices->ManifestBox->isChecked());
        QVERIFY(!choices->ManifestBox->isEnabled());
        choices->FormatBox->setCurrentIndex(
            choices->FormatBox->findData(static_cast<int>(ExportFormat::Maildir)));
        const QString out = s.Out("out");
        s.Interaction.NextDirectories.push_back(out);
        choices->BrowseButton->click();
        choices->ExportButton->click();

        QVERIFY(s.Window->isEnabled());
        QVERIFY(!FrmProgress().isVisible());
        const std::string dest = out.toStdString();
        QVERIFY(fs::is_directory(dest + "/dave/" + kIdentity));
        QVERIFY(fs::is_directory(dest + "/Loose files/Inbox.dbx.bak"));
        QCOMPARE(MessagesOnDisk(dest + "/dave/" + kIdentity), 3);
        QCOMPARE(MessagesOnDisk(dest + "/Loose files/Inbox.dbx.bak"), 1);
        QCOMPARE(LineCount(dest + "/manifest.jsonl"), 4 + 1);
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
        QCOMPARE(s.Interaction.Boxes[0].Text,
                 "The rescue was written to " + out +
                     ".\n1 stores and 1 loose files: 2 folders, 4 messages written, 0 messages "
                     "recovered, 0 unchanged, 0 failures.\nManifest: " +
                     out + "/manifest.jsonl");
        QCOMPARE(s.Interaction.UnexpectedChoosers, 0);
    }

    // Cancel after the first message: it is written whole, no further store or file is
    // begun, the manifest records exactly that one, and the box says so.
    void cancelEndsTheRescue() {
        Session s;
        FindStoresWindow* window = s.Find();
        QVERIFY(window != nullptr);
        auto watch = connect(&FrmProgress(), &TFrmProgress::LabelSet, this, [&] {
            QTimer::singleShot(0, FrmProgress().FlatButton1, &QPushButton::click);
        });
        window->RescueButton->click();
        ExportStoreDialog* choices = window->RescueChoices();
        choices->FormatBox->setCurrentIndex(
            choices->FormatBox->findData(static_cast<int>(ExportFormat::Maildir)));
        const QString out = s.Out("cancelled");
        choices->DestinationEdit->setText(out);
        choices->ExportButton->click();
        disconnect(watch);
        QCOMPARE(MessagesOnDisk(out.toStdString()), 1);
        QVERIFY(!fs::exists(out.toStdString() + "/Loose files"));
        QCOMPARE(LineCount(out.toStdString() + "/manifest.jsonl"), 1 + 1);
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
        QVERIFY(s.Interaction.Boxes[0].Text.startsWith(
            "Rescue cancelled; what was written until then is in " + out + ".\n1 stores"));
    }
};

QTEST_MAIN(FindStoresWindowTest)
#include "find_stores_window_test.moc"
