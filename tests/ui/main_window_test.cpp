// The main window as a user lives through it, on fixture stores, with every box, chooser
// and shell call answered by the scripted stand-in.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "platform/platform_error.h"
#include "scripted_interaction.h"
#include "store/store_location.h"
#include "store/store_paths.h"
#include "ui/dialogs/batch_window.h"
#include "ui/dialogs/help_about.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/reader_window.h"
#include "ui/main/folder_tree_view.h"
#include "ui/main/form_scaler.h"
#include "ui/main/main_window.h"
#include "ui/main/message_list_model.h"
#include "ui/main/message_list_view.h"
#include "window_fixtures.h"

using namespace dorvane;
using namespace dorvane::ui;
using dorvane::ui::test::FixtureStore;
using dorvane::ui::test::ReadFileBytes;
using dorvane::ui::test::ScriptedInteraction;
using dorvane::ui::test::ShownBox;

namespace {

// The registry of the user running the tests, as the program asks it.
std::string RealLookup() {
    // No stub here: the lookup reads whatever registry the WINEPREFIX variable points at, so tests
    // set that variable before using it.
    return LocateStoreRoot();
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A window on a fixture store, shown on the offscreen screen so clicks land.
struct Session : dorvane::ui::test::WindowSession {
    using WindowSession::WindowSession;

    // Exact, recursive match on the node text. The first match in tree order wins, and nullptr
    // means no node has that text.
    QTreeWidgetItem* Node(const QString& text) const {
        const auto found =
            Window->ListFolder()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Scrolls first so visualItemRect is not empty, then clicks the row's centre through the
    // viewport, so selection and loading run as they do for a user. A failed QVERIFY2 returns from
    // this helper only.
    void ClickNode(const QString& text) {
        QTreeWidgetItem* node = Node(text);
        QVERIFY2(node != nullptr, qPrintable(text));
        FolderTreeView* tree = Window->ListFolder();
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(node).center());
    }
    // Clicks the centre of the row's column-3 cell. Control as a modifier adds the row to the
    // selection instead of replacing it.
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        MessageListView* list = Window->ListMail();
        const QModelIndex cell = Window->ListMailModel()->index(row, 3);
        list->scrollTo(cell);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualRect(cell).center());
    }
    int Rows() const { return Window->ListMailModel()->rowCount(); }
    // The display text of one cell, read through the model's default role.
    QString Cell(int row, int column) const {
        return Window->ListMailModel()->index(row, column).data().toString();
    }
    QStringList Column(int column) const {
        QStringList texts;
        for (int row = 0; row < Rows(); ++row) texts << Cell(row, column);
        return texts;
    }
    // Reads temp.eml from the store root, where the previews of these tests land until
    // previewAndView points the program directory elsewhere.
    std::string TempEml() const {
        return ReadFileBytes(Store.Root.filePath("temp.eml").toStdString());
    }
    // True only when no operation is running: the window is enabled again, no busy cursor is set,
    // and the progress dialog is hidden.
    bool Idle() const {
        return Window->isEnabled() && QApplication::overrideCursor() == nullptr &&
               !FrmProgress().isVisible();
    }
};

// A registry prefix for the real lookup: user.reg holding the given lines.
struct WinePrefix {
    QTemporaryDir Dir;
    // The variable's value before this object, put back by the destructor.
    QByteArray Saved = qgetenv("WINEPREFIX");
    // Writes the registry header and then the given lines. Binary mode keeps each "\n" as one
    // byte.
    explicit WinePrefix(const std::string& lines) {
        std::ofstream(Dir.filePath("user.reg").toStdString(), std::ios::binary)
            << "WINE REGISTRY Version 2\n\n"
            << lines;
        // From here RealLookup reads this directory's user.reg.
        qputenv("WINEPREFIX", Dir.path().toLocal8Bit());
    }
    ~WinePrefix() { qputenv("WINEPREFIX", Saved); }
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once after every slot, releasing the progress dialog that all the tests share.
    void cleanupTestCase() { ReleaseFrmProgress(); }

    void windowShapeMenusAndToolbar() {
        Session s;
        TForm1& w = *s.Window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Dorvane"));
        // The designed size, which fontsFollowTheWindowSize also uses as its base.
        QCOMPARE(w.size(), QSize(746, 520));
        QStringList menus;
        for (QAction* menu : w.menuBar()->actions()) menus << menu->text();
        QCOMPARE(menus, (QStringList{"File", "Actions", "Help"}));
        // The shared table's items, and this window's own additions beside them.
        const QStringList expectedItems{"Open DBX File",
                                        QStringLiteral("Export Store\u2026"),
                                        QStringLiteral("Find Mail Stores\u2026"),
                                        QStringLiteral("Upload to IMAP Account\u2026"),
                                        "Exit",
                                        "Search",
                                        "View the current mail",
                                        "Read Message",
                                        "Extract all mail",
                                        "Extract Selected mail",
                                        "Batch Mode",
                                        "Character Set",
                                        "Dorvane Help",
                                        "Dorvane on the web",
                                        "About Dorvane"};
        // Every menu item in menu order, each enabled and without a keyboard shortcut.
        QStringList items;
        for (QAction* menu : w.menuBar()->actions()) {
            for (QAction* item : menu->menu()->actions()) {
                items << item->text();
                QVERIFY(item->isEnabled());
                QVERIFY(item->shortcut().isEmpty());
            }
        }
        QCOMPARE(items, expectedItems);
        QToolBar* quick = w.QuickToolBar();
        QCOMPARE(quick->windowTitle(), QStringLiteral("Quick"));
        QCOMPARE(quick->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QStringList buttons;
        for (QAction* button : quick->actions()) {
            buttons << button->text();
            // Each button's tooltip repeats its caption.
            QCOMPARE(button->toolTip(), button->text());
            QVERIFY(button->isEnabled());
            QVERIFY(!button->icon().isNull());
        }
        QCOMPARE(buttons,
                 (QStringList{"Open Archive", "Search Mail", "Extract All", "Extract Selected",
                              "Recover", "View", "Batch Mode", "Help"}));
        // A plain caption finds the menu item, and a "Quick/" prefix finds the toolbar button of
        // that name.
        QVERIFY(w.ActionByCaption("Search") != nullptr);
        QVERIFY(w.ActionByCaption("Quick/Search Mail") != nullptr);
        QCOMPARE(w.ListFolder()->width(), 245);
        // The tool commands hang on both: Search on the empty list says so from either.
        w.ActionByCaption("Quick/Search Mail")->trigger();
        w.ActionByCaption("Search")->trigger();
        // One box per trigger, so both the button and the menu item reach the search command.
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{2});
        QCOMPARE(s.Interaction.Boxes[1].Text,
                 QStringLiteral("The Choosed mailbox does not has any email for search!"));
        // Batch Mode's windows exist from the start; the command shows the batch window.
        QVERIFY(Frmbatch() != nullptr && Frmaddfile() != nullptr);
        // The add-file window stays hidden when Batch Mode shows the batch window.
        QVERIFY(!Frmaddfile()->isVisible());
        w.ActionByCaption("Quick/Batch Mode")->trigger();
        QVERIFY(Frmbatch()->isVisible());
        Frmbatch()->hide();
        w.ActionByCaption("Batch Mode")->trigger();
        QVERIFY(Frmbatch()->isVisible());
        // Help, the web page and the about box.
        w.ActionByCaption("Quick/Help")->trigger();
        w.ActionByCaption("Dorvane Help")->trigger();
        w.ActionByCaption("Dorvane on the web")->trigger();
        // The toolbar help, the menu help and the web page make three requests. Index 1 is the
        // menu's help and index 2 the web page.
        QCOMPARE(s.Interaction.ShellRequests.size(), std::size_t{3});
        QVERIFY(s.Interaction.ShellRequests[1].File.endsWith(QStringLiteral("help.chm")));
        QCOMPARE(s.Interaction.ShellRequests[2].File, QStringLiteral("IEXPLORE.EXE"));
        // The About box exists hidden from start-up; the menu item shows it.
        QVERIFY(AboutBox() != nullptr && !AboutBox()->isVisible());
        w.ActionByCaption("About Dorvane")->trigger();
        QVERIFY(AboutBox()->isVisible());
    }

    void startUpWithStore() {
        Session s;
        TForm1& w = *s.Window;
        QVERIFY(s.Interaction.Boxes.empty());
        // Six nodes: the top folder and every folder under it, nested ones included.
        QCOMPARE(w.ListFolder()->NodeCount(), std::size_t{6});
        // Right after start-up the current file is the catalogue itself.
        QCOMPARE(w.State().CurrentMailFile, s.Store.StorePath("folders.dbx"));
        QTreeWidgetItem* top = w.ListFolder()->topLevelItem(0);
        QCOMPARE(top->text(0), QStringLiteral("Outlook Express"));
        QVERIFY(top->isSelected());
        QVERIFY(top->isExpanded());
        QCOMPARE(w.ListFolder()->topLevelItemCount(), 1);
        // Nesting follows the catalogue: Garden hangs under Projects.
        QVERIFY(s.Node("Garden")->parent() == s.Node("Projects"));
        // Selected but not focused: taking the keyboard focus does not change that, and
        // a click on empty space loads nothing.
        w.ListFolder()->setFocus();
        QCOMPARE(w.ListFolder()->FocusedNodeData(), nullptr);
        // A click 3 pixels above the viewport's bottom edge, below every node of this fixture.
        QTest::mouseClick(w.ListFolder()->viewport(), Qt::LeftButton, {},
                          QPoint(5, w.ListFolder()->viewport()->height() - 3));
        QCOMPARE(s.Rows(), 0);
        QVERIFY(!w.State().RecoveredMode);
        // Images: the top folder, folder files with ".dbx" exactly, none otherwise.
        QVERIFY(!top->icon(0).isNull());
        QVERIFY(!s.Node("Inbox")->icon(0).isNull());
        QVERIFY(s.Node("Upper")->icon(0).isNull());
        QVERIFY(s.Node("Projects")->icon(0).isNull());
    }

    void startUpWithoutStore_data() {
        QTest::addColumn<QString>("registry");  // user.reg lines; empty: the locator says ""
        QTest::addColumn<QString>("error");     // the box's text
        QTest::addColumn<bool>("catalogueNamed");
        // With an empty root, the catalogue path is the delimiter followed by folders.dbx, and the
        // box names it.
        QTest::newRow("no store recorded")
            << QString() << QString("Cannot open file %1folders.dbx.").arg(QChar(kPathDelimiter))
            << true;
        // Store Root holds a dword where text is read, so the lookup fails before any catalogue is
        // named. The doubled backslashes are how user.reg writes one backslash in a key name.
        QTest::newRow("wrong-typed Store Root")
            << QString(
                   "[Software\\\\Microsoft\\\\Outlook Express] 1\n\"Store Root\"=dword:00000001\n")
            << QString("Invalid data type for 'Store Root'") << false;
    }
    void startUpWithoutStore() {
        QFETCH(QString, registry);
        QFETCH(QString, error);
        QFETCH(bool, catalogueNamed);
        // Declared before the Session, so the prefix outlives the window and its variable is put
        // back only after the window is gone.
        std::unique_ptr<WinePrefix> prefix;
        // The default stands for an empty registry: no store is recorded.
        TForm1::StoreLocator locator = [] { return std::string(); };
        if (!registry.isEmpty()) {
            prefix = std::make_unique<WinePrefix>(registry.toStdString());
            locator = RealLookup;  // through the prefix's user.reg
        }
        Session s(locator);
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
        const ShownBox& box = s.Interaction.Boxes.front();
        // An error box, captioned with the test program's base name.
        QCOMPARE(box.Type, ShownBox::Error);
        QCOMPARE(box.Text, error);
        QCOMPARE(box.Caption,
                 QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        QCOMPARE(s.Window->ListFolder()->NodeCount(), std::size_t{0});
        // CurrentMailFile is set exactly when the catalogue path was formed.
        QCOMPARE(s.Window->State().CurrentMailFile.empty(), !catalogueNamed);
        // Open DBX File still works.
        s.Interaction.NextMailFiles.push_back(Q(s.Store.StorePath("folders.dbx")));
        s.Window->OpenMailFile();
        QCOMPARE(s.Window->ListFolder()->NodeCount(), std::size_t{6});
    }

    void demoStoreThroughItsPrefix() {
        const QByteArray saved = qgetenv("WINEPREFIX");
        // Set only around the window's construction, where the lookup happens. It is put back
        // before any check, so a failure cannot leave the demo prefix set.
        qputenv("WINEPREFIX", DORVANE_DEMO_PREFIX_DIR);
        Session s(RealLookup);
        qputenv("WINEPREFIX", saved);
        QVERIFY(s.Interaction.Boxes.empty());
        QVERIFY(s.Node("Damaged Inbox") != nullptr);
        s.ClickNode("Inbox");
        QCOMPARE(s.Rows(), 20);
    }

    void clickFolders() {
        Session s;
        TForm1& w = *s.Window;
        s.ClickNode("Inbox");
        QCOMPARE(s.Rows(), 4);
        QCOMPARE(w.State().CurrentMailFile, s.Store.StorePath("Inbox.dbx"));
        QCOMPARE(s.Cell(0, 0), QStringLiteral("bob <bob@example.org>"));
        // Column 5 holds the message's data offset in the file, as a decimal number.
        QCOMPARE(s.Cell(0, 5), QString::number(s.Store.InboxBuilt[0].DataOffset));
        QVERIFY(s.Idle());
        // After the load the progress dialog is back to its plain title with a full bar.
        QCOMPARE(FrmProgress().Title(), QStringLiteral("processing"));
        QCOMPARE(FrmProgress().Bar(), 100);

        // A grouping folder empties the list and reads nothing.
        s.ClickNode("Projects");
        QCOMPARE(s.Rows(), 0);
        QVERIFY(s.Interaction.Boxes.empty());
        s.ClickNode("Garden");
        QCOMPARE(s.Rows(), 2);
        QCOMPARE(w.State().CurrentMailFile, s.Store.StorePath("Garden.dbx"));

        // A folder whose file is missing: the error box, an empty list, the window back.
        s.ClickNode("Missing");
        QCOMPARE(s.Rows(), 0);
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
        QCOMPARE(s.Interaction.Boxes[0].Text,
                 Q("Cannot open file " + s.Store.StorePath("Missing.dbx") + "."));
        // The missing file still counts as the current one.
        QCOMPARE(w.State().CurrentMailFile, s.Store.StorePath("Missing.dbx"));
        QVERIFY(s.Idle());

        // Clicking again reads again, undoing a sort.
        s.ClickNode("Inbox");
        // A sort on column 3 reorders the list. The second click on Inbox below rereads the file,
        // so "beta", the first message in file order, heads the list again.
        w.ListMailColumnClick(3);
        s.ClickNode("Inbox");
        QCOMPARE(s.Cell(0, 3), QStringLiteral("beta"));
    }

    void sortByColumns() {
        Session s;
        TForm1& w = *s.Window;
        s.ClickNode("Inbox");
        // The first sort is descending, whichever column; the next ascending.
        QTest::mouseClick(
            w.ListMail()->horizontalHeader()->viewport(), Qt::LeftButton, {},
            QPoint(w.ListMail()->horizontalHeader()->sectionViewportPosition(3) + 5, 5));
        // The header click leads to the same handler as ListMailColumnClick and records the
        // column.
        QCOMPARE(w.State().SortColumn, 3);
        // "ALPHA " sorts above "Alpha" in this descending order: it is the longer of two texts
        // that otherwise differ only in case.
        QCOMPARE(s.Column(3), (QStringList{"gamma", "beta", "ALPHA ", "Alpha"}));
        // The second click, ascending whatever the column: "9 Digits" comes before the names in
        // letters.
        w.ListMailColumnClick(0);
        QCOMPARE(s.Column(0).front(), QStringLiteral("9 Digits <nine@example.org>"));
        QCOMPARE(s.Column(0).back(), QStringLiteral("carol <carol@example.org>"));
        // Received, descending: the message without a time counts as now, so first.
        w.ListMailColumnClick(4);
        QCOMPARE(s.Column(3), (QStringList{"gamma", "Alpha", "beta", "ALPHA "}));
        // Position as numbers, ascending: file order.
        w.ListMailColumnClick(5);
        QCOMPARE(s.Column(3), (QStringList{"beta", "Alpha", "gamma", "ALPHA "}));
        // The header shows no sort indicator, whatever the order.
        QVERIFY(!w.ListMail()->horizontalHeader()->isSortIndicatorShown());

        // After a narrowing, the sort orders only what is left.
        w.State().MessageList.erase(w.State().MessageList.begin() + 1);
        // Dropping the count to zero and then setting the new size makes the view take the shorter
        // list.
        w.SetListRowCount(0);
        w.SetListRowCount(static_cast<int>(w.State().MessageList.size()));
        w.ListMailColumnClick(3);  // descending again
        QCOMPARE(s.Column(3), (QStringList{"gamma", "beta", "ALPHA "}));
    }

    void previewAndView() {
        Session s;
        TForm1& w = *s.Window;
        s.ClickNode("Inbox");
        // Column 5, the file position, is hidden at width 0. Column 6 keeps at least 35 pixels.
        QVERIFY(w.ListMail()->horizontalHeader()->sectionSize(5) == 0);
        QVERIFY(w.ListMail()->horizontalHeader()->sectionSize(6) >= 35);
        // A click puts the message's stored text in the preview and writes its bytes to temp.eml.
        s.ClickRow(0);
        QCOMPARE(w.RichEdit1(), s.Store.Inbox[0].Text);
        QCOMPARE(s.TempEml(),
                 std::string("From: bob\r\nTo: reader\r\nSubject: beta\r\n\r\nbody\r\n"));
        // Ctrl-clicking a lower row previews the upper one again.
        s.ClickRow(2);
        QCOMPARE(s.TempEml(), std::string("From: 9 Digits\r\n\r\nNo date\r\n"));
        s.ClickRow(3, Qt::ControlModifier);
        // Both rows are selected, but temp.eml still holds row 2, the upper one.
        QCOMPARE(w.ListMail()->SelectedRows(), (QList<int>{2, 3}));
        QCOMPARE(s.TempEml(), std::string("From: 9 Digits\r\n\r\nNo date\r\n"));

        // View hands temp.eml to the shell; a double-click does the same.
        w.ActionByCaption("Quick/View")->trigger();
        QCOMPARE(s.Interaction.ShellOpens.size(), std::size_t{1});
        // The shell receives the full path of temp.eml in the store root.
        QCOMPARE(s.Interaction.ShellOpens[0], s.Store.Root.filePath("temp.eml"));
        // A sort moves the messages under the selection without a new preview.
        w.ListMailColumnClick(3);
        QCOMPARE(w.ListMail()->SelectedRows(), (QList<int>{2, 3}));
        QCOMPARE(s.TempEml(), std::string("From: 9 Digits\r\n\r\nNo date\r\n"));
        // Nothing selected: temp.eml stays, View does nothing.
        w.ListMail()->clearSelection();
        w.ViewCurrentMessage();
        QCOMPARE(s.Interaction.ShellOpens.size(), std::size_t{1});
        QCOMPARE(s.TempEml(), std::string("From: 9 Digits\r\n\r\nNo date\r\n"));

        // Installed where the user may not write: temp.eml goes to the user's cache
        // directory, made when missing, without a box on every click.
        s.Interaction.Directory = s.Store.Root.filePath("no such directory");
        s.Interaction.Cache = s.Store.Root.filePath("cache/dorvane");
        s.ClickRow(0);
        QVERIFY(s.Interaction.Boxes.empty());
        const QString cached = s.Interaction.Cache + "/temp.eml";
        QVERIFY(QFile::exists(cached));
        // With no program for .eml files, View reads the message in the window's own reader.
        s.Interaction.ShellWorks = false;
        w.ActionByCaption("Quick/View")->trigger();
        QCOMPARE(s.Interaction.ShellOpens.back(), cached);
        QVERIFY(s.Interaction.Boxes.empty());
        QVERIFY(FormReader() != nullptr && FormReader()->isVisible());
        FormReader()->close();
        // Neither place writable: the error box names the file.
        s.Interaction.Cache = s.Store.Root.filePath("temp.eml/cache");
        s.ClickRow(1);
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
        QCOMPARE(s.Interaction.Boxes[0].Text,
                 "Cannot create file " + s.Store.Root.filePath("temp.eml/cache/temp.eml") + ".");
        QVERIFY(s.Idle());
    }

    void columnsKeepSizesAndDatesWhole_data() {
        // Font size in points for the message list, and the window width in pixels.
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("width");
        QTest::newRow("small font, designed width") << 7 << 746;
        QTest::newRow("usual font, narrow window") << 10 << 420;
        QTest::newRow("large font, wide window") << 20 << 1600;
    }

    void columnsKeepSizesAndDatesWhole() {
        QFETCH(int, points);
        QFETCH(int, width);
        Session s;
        TForm1& w = *s.Window;
        QFont font = w.ListMail()->font();
        font.setPointSize(points);
        w.ListMail()->setFont(font);
        // Only the width changes; the height stays at the designed 520.
        w.resize(width, 520);
        s.ClickNode("Inbox");
        // Lets the header size its sections for the new font and width before they are measured.
        QApplication::processEvents();
        const QFontMetrics metrics(font);
        // Twice the focus frame's horizontal margin plus one, once for each side of the cell.
        const int margin =
            2 * (w.ListMail()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        QHeaderView* header = w.ListMail()->horizontalHeader();
        // Columns 4 and 6: the received dates and the sizes, which must never be cut.
        for (const int column : {4, 6}) {
            const int room = header->sectionSize(column) - margin;
            for (int row = 0; row < s.Rows(); ++row) {
                const QString text =
                    w.ListMailModel()->index(row, column).data(Qt::DisplayRole).toString();
                // Each text is measured with the metrics of the font just set and must fit in the
                // section minus the margin.
                QVERIFY2(metrics.horizontalAdvance(text) <= room,
                         qPrintable(QStringLiteral("column %1 cuts \"%2\"").arg(column).arg(text)));
            }
        }
    }

    void statusBarSaysWhatHappened() {
        Session s;
        TForm1& w = *s.Window;
        s.ClickNode("Inbox");
        const QString all = QString::number(s.Rows());
        QCOMPARE(w.StatusCountText(), all + " messages");
        QCOMPARE(w.StatusNoteText(), QString());
        // Fewer rows than messages reads as a search narrowing: for 4 messages it gives "Search: 1
        // of 4 shown".
        w.SetListRowCount(1);
        QCOMPARE(w.StatusCountText(), "Search: 1 of " + all + " shown");

        // An index that lists nothing over a file holding text: the note says what to do.
        s.Interaction.NextMailFiles.push_back(Q(s.Store.OtherPath("Damaged.dbx")));
        w.OpenMailFile();
        QCOMPARE(w.StatusCountText(), QStringLiteral("0 messages"));
        // The index of Damaged.dbx lists nothing, but the file holds message text, so the note
        // points to Recover.
        QCOMPARE(w.StatusNoteText(),
                 QStringLiteral("Index damaged: use Recover to look for more messages"));
        w.RecoverMessages();
        // After Recover the note gives the count of recovered rows.
        QCOMPARE(w.StatusNoteText(), QString::number(s.Rows()) + " messages recovered");

        // No program for help.chm: a box names the file and a viewer that opens it.
        s.Interaction.ShellWorks = false;
        const std::size_t boxes = s.Interaction.Boxes.size();
        w.ActionByCaption("Quick/Help")->trigger();
        QCOMPARE(s.Interaction.Boxes.size(), boxes + 1);
        const QString help = s.Interaction.Boxes.back().Text;
        QVERIFY2(help.startsWith("No program is set up to open help.chm.") && help.contains("xchm"),
                 qPrintable(help));
        QVERIFY(s.Idle());
    }

    void openMailFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("notice");
        const QString corrupted = QStringLiteral(
            "The file is corrupted. Please click \"Recover\" on the toolbar to recover messages "
            "as much as possible.");
        // The catalogue outside the store lists its own three folders and no messages until one is
        // clicked.
        QTest::newRow("catalogue elsewhere") << "folders.dbx" << 3 << 0 << QString();
        QTest::newRow("single file, .dbt") << "Single.dbt" << 1 << 2 << QString();
        QTest::newRow("empty index") << "Empty.dbx" << 1 << 0 << corrupted;
        // "Folders.dbx", which differs from the catalogue name only in case, is opened as a single
        // folder file and gets the corrupted notice.
        QTest::newRow("catalogue name in other case") << "Folders.dbx" << 1 << 0 << corrupted;
        QTest::newRow("damaged index") << "Damaged.dbx" << 1 << 0 << corrupted;
    }
    void openMailFiles() {
        QFETCH(QString, file);
        QFETCH(int, nodes);
        QFETCH(int, rows);
        QFETCH(QString, notice);
        Session s;
        TForm1& w = *s.Window;
        // Loads Inbox first, so each row shows the open replacing a list that is already filled.
        s.ClickNode("Inbox");
        const std::string path = s.Store.OtherPath(file.toStdString());
        int rowsAtNotice = -1;
        // Records the row count at the moment any box appears, so the notice can be shown to come
        // after the load.
        s.Interaction.OnBox = [&](const ShownBox&) { rowsAtNotice = s.Rows(); };
        s.Interaction.NextMailFiles.push_back(Q(path));
        w.ActionByCaption("Quick/Open Archive")->trigger();

        QCOMPARE(static_cast<int>(w.ListFolder()->NodeCount()), nodes);
        QCOMPARE(s.Rows(), rows);
        QCOMPARE(w.State().CurrentMailFile, path);
        // The just-opened flag is cleared once the open finishes.
        QVERIFY(!w.State().FileJustOpened);
        if (notice.isEmpty()) {
            QVERIFY(s.Interaction.Boxes.empty());
        } else {
            QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
            QCOMPARE(s.Interaction.Boxes[0].Type, ShownBox::Notice);
            QCOMPARE(s.Interaction.Boxes[0].Text, notice);
            QCOMPARE(rowsAtNotice, rows);  // after the load
        }
        // A single file stands as one node named by its file name, selected but not focused.
        if (nodes == 1) {
            QCOMPARE(w.ListFolder()->topLevelItem(0)->text(0), file);
            QVERIFY(w.ListFolder()->topLevelItem(0)->isSelected());
            QCOMPARE(w.ListFolder()->FocusedNodeData(), nullptr);
        }
        QVERIFY(s.Idle());
    }

    // dorvane FILE: the window opens without reading the store the registry records (here
    // none, which would otherwise greet the user with an error box) and then shows FILE as
    // Open Archive shows it. A file it cannot open is named in the error box; a file that
    // is no DBX file stands named in the tree, with the corrupted-file notice and the
    // reason in the status bar.
    void startWithAFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("note");
        QTest::newRow("catalogue") << "folders.dbx" << 3 << 0 << QString() << QString();
        QTest::newRow("single folder") << "Single.dbt" << 1 << 2 << QString() << QString();
        // "%1" is filled with the full path before the comparison.
        QTest::newRow("missing file")
            << "gone.dbx" << 0 << 0 << "Error: Cannot open file %1." << QString();
        // The first text is only the beginning of the box; the second must appear in the status
        // note.
        QTest::newRow("not a DBX file")
            << "notes.txt" << 1 << 0 << "Notice: The file is corrupted. Please click"
            << "does not begin with the DBX signature";
    }
    void startWithAFile() {
        QFETCH(QString, file);
        QFETCH(int, nodes);
        QFETCH(int, rows);
        QFETCH(QString, box);
        QFETCH(QString, note);
        // The locator points at no store, and StartWith::Nothing keeps the window from reading
        // even that, so no box appears at start-up.
        Session s([] { return std::string("/nonexistent"); }, TForm1::StartWith::Nothing);
        TForm1& w = *s.Window;
        QVERIFY(s.Interaction.Boxes.empty());
        QCOMPARE(w.ListFolder()->NodeCount(), std::size_t{0});
        const std::string path = s.Store.OtherPath(file.toStdString());
        // Written for every row, but only the last row opens it.
        std::ofstream(s.Store.OtherPath("notes.txt")) << "Not a mail folder, just some text.\n";

        // The route a file named at start-up takes into the window.
        w.OpenMailPath(path);

        QCOMPARE(static_cast<int>(w.ListFolder()->NodeCount()), nodes);
        QCOMPARE(s.Rows(), rows);
        if (nodes == 1) QCOMPARE(w.ListFolder()->topLevelItem(0)->text(0), file);
        if (box.isEmpty()) {
            QVERIFY(s.Interaction.Boxes.empty());
        } else {
            QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
            const ShownBox& shown = s.Interaction.Boxes[0];
            // The box type becomes a prefix, so one text checks type and wording together.
            // startsWith fixes only the opening of the box.
            const QString seen =
                (shown.Type == ShownBox::Error ? "Error: " : "Notice: ") + shown.Text;
            QVERIFY2(seen.startsWith(box.arg(Q(path))), qPrintable(seen));
        }
        // An empty note is contained in any text, so rows without a note pass this check.
        QVERIFY2(w.StatusNoteText().contains(note), qPrintable(w.StatusNoteText()));
        QVERIFY(s.Idle());
    }

    void foldersOutsideTheStore() {
        Session s;
        TForm1& w = *s.Window;
        // A catalogue from elsewhere: its folders are read from its own directory.
        s.Interaction.NextMailFiles.push_back(Q(s.Store.OtherPath("folders.dbx")));
        w.OpenMailFile();
        s.ClickNode("Elsewhere");
        QCOMPARE(s.Rows(), 3);
        QCOMPARE(w.State().CurrentMailFile, s.Store.OtherPath("Elsewhere.dbx"));
        s.ClickNode("Second");
        QCOMPARE(s.Rows(), 1);
        // A single file from elsewhere is read again when its node is clicked.
        s.Interaction.NextMailFiles.push_back(Q(s.Store.OtherPath("Single.dbt")));
        w.OpenMailFile();
        // The sort is undone when the click rereads the file, giving file order "single",
        // "double".
        w.ListMailColumnClick(3);
        s.ClickNode("Single.dbt");
        QCOMPARE(s.Column(3), (QStringList{"single", "double"}));
        // A catalogue with one folder lists that folder's messages, never the catalogue's.
        s.Interaction.NextMailFiles.push_back(Q(s.Store.OtherPath("lone/folders.dbx")));
        w.OpenMailFile();
        s.ClickNode("Lonely");
        QCOMPARE(s.Column(3), (QStringList{"lonely"}));
        // A cancelled dialog changes nothing; an unreadable choice keeps the tree.
        s.Interaction.NextMailFiles.push_back(QString());
        w.OpenMailFile();
        QCOMPARE(s.Rows(), 1);
        // The choice cannot be read: the tree keeps one node, the list is empty, and a single box
        // names the file.
        s.Interaction.NextMailFiles.push_back(Q(s.Store.OtherPath("gone/folders.dbx")));
        w.OpenMailFile();
        QCOMPARE(w.ListFolder()->NodeCount(), std::size_t{1});
        QCOMPARE(s.Rows(), 0);
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
        QVERIFY(s.Interaction.Boxes[0].Text.startsWith("Cannot open file "));
        QCOMPARE(s.Interaction.UnexpectedChoosers, 0);
    }

    void recoverAndCancel() {
        Session s;
        TForm1& w = *s.Window;
        s.Interaction.NextMailFiles.push_back(Q(s.Store.OtherPath("Damaged.dbx")));
        w.OpenMailFile();
        // Drops the corrupted-file notice from the open, so only Recover's boxes are counted.
        s.Interaction.Boxes.clear();

        QString titleSeen;
        // Captures the title each time a label is set, while the dialog still shows the file's
        // name.
        auto seen = connect(&FrmProgress(), &TFrmProgress::LabelSet, this,
                            [&] { titleSeen = FrmProgress().Title(); });
        w.ActionByCaption("Quick/Recover")->trigger();
        disconnect(seen);
        QCOMPARE(titleSeen, QStringLiteral("Scaning the mailbox---Damaged.dbx"));
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
        QCOMPARE(s.Interaction.Boxes[0].Text, QStringLiteral("3 messages recovered."));
        QCOMPARE(s.Rows(), 3);
        // The list now holds recovered messages, not the index's.
        QVERIFY(w.State().RecoveredMode);
        // The salvaged header as the mail text has it, blank and line end included.
        QVERIFY(s.Cell(0, 0).contains(QStringLiteral("Ann <ann@example.org>")));
        // The second salvaged row gives the data offset of the second message written to the
        // fixture.
        QCOMPARE(s.Cell(1, 5), QString::number(s.Store.DamagedBuilt[1].DataOffset));
        QVERIFY(s.Idle());
        s.ClickRow(1);
        // Selecting a recovered row shows its salvaged text in the preview.
        QVERIFY(w.RichEdit1().find("Subject: Second") != std::string::npos);

        // Cancel once the scan has passed the third message's start: the first two stay,
        // no count is told, and the list is still the recovered one.
        s.Interaction.Boxes.clear();
        const std::int32_t third = s.Store.DamagedBuilt[2].DataOffset;
        auto canceller =
            connect(&FrmProgress(), &TFrmProgress::LabelSet, this, [&](const QString& label) {
                // The label's part before the first '/' is read as the scan position. For example,
                // a label "700/2048" gives 700, which is compared with the third message's offset.
                // The click is queued with a zero timer, so it is delivered when the scan next
                // processes events, not from inside the signal.
                if (label.section('/', 0, 0).toLongLong() > third) {
                    QTimer::singleShot(0, FrmProgress().FlatButton1, &QPushButton::click);
                }
            });
        w.RecoverMessages();
        disconnect(canceller);
        // The cancel flag outlives the cancelled run until the next operation starts.
        QVERIFY(CancelRequested);
        QVERIFY(s.Interaction.Boxes.empty());
        // Only the two messages found before the cancel are listed.
        QCOMPARE(s.Rows(), 2);
        QVERIFY(w.State().RecoveredMode);
        QVERIFY(s.Idle());

        // The next operation clears the flag and runs normally.
        s.ClickNode("Damaged.dbx");
        QVERIFY(!CancelRequested);
        QVERIFY(!w.State().RecoveredMode);
    }

    void recoverEdgeFiles() {
        Session s;
        TForm1& w = *s.Window;
        // Right after start-up Recover scans the catalogue like any file.
        w.RecoverMessages();
        QCOMPARE(s.Interaction.Boxes.back().Text, QStringLiteral("0 messages recovered."));
        // A file too small to hold a message.
        s.Interaction.NextMailFiles.push_back(Q(s.Store.OtherPath("tiny.dbx")));
        w.OpenMailFile();
        w.RecoverMessages();
        QCOMPARE(s.Interaction.Boxes.back().Text, QStringLiteral("0 messages recovered."));
        QCOMPARE(s.Rows(), 0);
        // The mode is set even when nothing was found.
        QVERIFY(w.State().RecoveredMode);
        // A file that has gone: the error box, and the mode stays set.
        std::filesystem::remove(s.Store.OtherPath("tiny.dbx"));
        w.RecoverMessages();
        QCOMPARE(s.Interaction.Boxes.back().Type, ShownBox::Error);
        QCOMPARE(s.Interaction.Boxes.back().Text,
                 Q("Cannot open file " + s.Store.OtherPath("tiny.dbx") + "."));
        QVERIFY(w.State().RecoveredMode);
        QVERIFY(s.Idle());
    }

    void fontsFollowTheWindowSize() {
        Session s;
        TForm1& w = *s.Window;
        const double base = w.font().pointSizeF();
        QVERIFY(base > 0);
        // Twice the size both ways gives factor 2, and the fonts double.
        w.resize(746 * 2, 520 * 2);
        QCOMPARE(w.ListMail()->font().pointSizeF(), base * 2);
        QCOMPARE(w.ListFolder()->font().pointSizeF(), base * 2);
        // Three times as wide but the designed height: the smaller factor, 1, wins.
        w.resize(746 * 3, 520);  // the tighter direction decides
        QCOMPARE(w.font().pointSizeF(), base);
        const QSize design(746, 520);
        // 373/746 and 260/520 are both 0.5, raised to the floor of 0.6.
        QCOMPARE(FormScaler::Factor(design, QSize(373, 260)), 0.6);  // no smaller than this
        QCOMPARE(FormScaler::Factor(design, QSize(1119, 780)), 1.5);
        // 750/746 and 522/520 are about 1.005 and 1.004, which stay at 1.0.
        QCOMPARE(FormScaler::Factor(design, QSize(750, 522)), 1.0);  // small drags change nothing
        // An empty size gives 1.0, not 0.
        QCOMPARE(FormScaler::Factor(design, QSize(0, 0)), 1.0);
    }

    void extractAllAndSelected() {
        Session s;
        TForm1& w = *s.Window;
        s.ClickNode("Inbox");
        QCOMPARE(s.Rows(), 4);
        const QString out = s.Store.Root.filePath("out");
        QDir().mkpath(out);
        // The names of plain files only, sorted by name, so subdirectories are left out.
        const auto files = [](const QString& dir) {
            return QDir(dir).entryList(QDir::Files, QDir::Name);
        };
        QStringList labels;
        QString title;
        // Collects every label and the title at the time of each label, for all the runs below.
        auto watch =
            connect(&FrmProgress(), &TFrmProgress::LabelSet, this, [&](const QString& label) {
                labels << label;
                title = FrmProgress().Title();
            });

        // Nothing selected: told so, and no chooser. A cancelled chooser: told so.
        w.ActionByCaption("Quick/Extract Selected")->trigger();
        QCOMPARE(s.Interaction.Boxes.back().Text,
                 QStringLiteral("Please Choose a message for extract at least!"));
        QVERIFY(s.Interaction.DirectoryTitles.empty());
        // An empty directory answer stands for a cancelled chooser.
        s.Interaction.NextDirectories.push_back(QString());
        w.ActionByCaption("Extract all mail")->trigger();
        QCOMPARE(s.Interaction.DirectoryTitles.back(), QStringLiteral("Please Choose A Directory"));
        QCOMPARE(s.Interaction.Boxes.back().Text,
                 QStringLiteral("Please firstly CHOOSE A DIRECTORY or we can not save files"));
        QVERIFY(files(out).isEmpty());

        // Extract All: every row in list order, the label one behind, CR LF text.
        s.Interaction.Boxes.clear();
        s.Interaction.NextDirectories.push_back(out);
        w.ExtractAllMessages();
        QCOMPARE(labels, QStringList({"0/4", "1/4", "2/4", "3/4"}));
        // While running, the title carries the folder file's name. Afterwards it returns to the
        // plain "processing" checked below.
        QCOMPARE(title, QStringLiteral("processing---Inbox.dbx"));
        QStringList written = files(out);
        QCOMPARE(written.size(), 4);
        QVERIFY(written[0].startsWith(QStringLiteral("1_bob -bob@example-org-_beta_")));
        QVERIFY(written[3].startsWith(QStringLiteral("4_carol -carol@example-org-_ALPHA _")));
        QCOMPARE(ReadFileBytes((out + "/" + written[0]).toStdString()),
                 std::string("From: bob\r\nTo: reader\r\nSubject: beta\r\n\r\nbody\r\n"));
        // The written file carries the message's time as its modification time.
        QCOMPARE(QFileInfo(out + "/" + written[0]).lastModified().toUTC(),
                 QDateTime(QDate(2004, 3, 1), QTime(10, 0), Qt::UTC));
        QVERIFY(s.Interaction.Boxes.empty());
        QCOMPARE(FrmProgress().Bar(), 100);
        QCOMPARE(FrmProgress().Title(), QStringLiteral("processing"));
        QVERIFY(s.Idle());

        // Extract Selected: rows 1 and 3, numbered 1 and 2.
        const QString selected = s.Store.Root.filePath("selected");
        QDir().mkpath(selected);
        s.ClickRow(1);
        s.ClickRow(3, Qt::ControlModifier);
        labels.clear();
        s.Interaction.NextDirectories.push_back(selected);
        w.ActionByCaption("Extract Selected mail")->trigger();
        // Here the labels run from 1/2 to 2/2, numbered within the selection.
        QCOMPARE(labels, QStringList({"1/2", "2/2"}));
        written = files(selected);
        QCOMPARE(written.size(), 2);
        // Rows 1 and 3 are numbered 1 and 2 by their place in the selection.
        QVERIFY(written[0].startsWith(QStringLiteral("1_Alice")));
        QVERIFY(written[1].startsWith(QStringLiteral("2_carol")));

        // Cancel after the first message: it is complete, no more are written.
        const QString cancelled = s.Store.Root.filePath("cancelled");
        QDir().mkpath(cancelled);
        // Queues a Cancel click after every label, so the run stops after its first message.
        auto canceller = connect(&FrmProgress(), &TFrmProgress::LabelSet, this, [&] {
            QTimer::singleShot(0, FrmProgress().FlatButton1, &QPushButton::click);
        });
        s.Interaction.NextDirectories.push_back(cancelled);
        w.ExtractAllMessages();
        disconnect(canceller);
        QCOMPARE(files(cancelled).size(), 1);
        QVERIFY(s.Idle());

        // A file that cannot be written: the rest are, numbers unshifted, and the run says so.
        const QString blocked = s.Store.Root.filePath("blocked");
        // A directory takes the name that row 2 of Extract All, Alice, would write ("2_Alice…"),
        // so that one file fails. The replace also changes written[0] in place.
        QDir().mkpath(blocked + "/" + written[0].replace(QStringLiteral("1_Alice"), "2_Alice"));
        s.Interaction.NextDirectories.push_back(blocked);
        w.ExtractAllMessages();
        QCOMPARE(files(blocked).size(), 3);
        // Sorted by name, the files are 1_, 3_ and 4_: the numbers stay those of the rows.
        QVERIFY(files(blocked)[1].startsWith(QStringLiteral("3_")));
        QVERIFY(s.Interaction.Boxes.back().Text.startsWith(
            QStringLiteral("1 message could not be written.\n") + blocked + "/2_Alice"));

        // The mail file gone: the run ends and the error box tells why.
        std::filesystem::remove(s.Store.StorePath("Inbox.dbx"));
        s.Interaction.NextDirectories.push_back(out);
        w.ExtractAllMessages();
        disconnect(watch);
        QCOMPARE(s.Interaction.Boxes.back().Type, ShownBox::Error);
        QCOMPARE(s.Interaction.Boxes.back().Text,
                 Q("Cannot open file " + s.Store.StorePath("Inbox.dbx") + "."));
        QVERIFY(s.Idle());
        QCOMPARE(s.Interaction.UnexpectedChoosers, 0);
    }

    void mailFilesAreNeverWritten() {
        Session s;
        TForm1& w = *s.Window;
        // Every mail file of the fixture: its bytes and its modification time.
        const auto snapshot = [&] {
            // Maps each path ending in ".dbx" in any case to its bytes and modification time. A
            // name longer than four characters is needed, so a bare ".dbx" is left out.
            std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
            for (const auto& entry :
                 std::filesystem::recursive_directory_iterator(s.Store.Root.path().toStdString())) {
                const auto name = entry.path().filename().string();
                if (entry.is_regular_file() && name.size() > 4 &&
                    QString::fromStdString(name).endsWith(QStringLiteral(".dbx"),
                                                          Qt::CaseInsensitive)) {
                    files[entry.path().string()] = {ReadFileBytes(entry.path().string()),
                                                    entry.last_write_time()};
                }
            }
            return files;
        };
        // Every fixture file is set 48 hours into the past, so any write during the operations
        // below would show as a changed time.
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(s.Store.Root.path().toStdString())) {
            if (entry.is_regular_file()) {
                std::filesystem::last_write_time(
                    entry.path(),
                    std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
            }
        }
        const auto before = snapshot();
        // More than five folder files, so the comparison covers the whole fixture.
        QVERIFY(before.size() > 5);
        s.ClickNode("Inbox");
        s.ClickRow(1);
        w.ViewCurrentMessage();
        w.RecoverMessages();
        s.ClickNode("Inbox");
        const QString out = s.Store.Root.filePath("extracted");
        QDir().mkpath(out);
        s.Interaction.NextDirectories.push_back(out);
        w.ExtractAllMessages();
        s.Interaction.NextMailFiles.push_back(Q(s.Store.OtherPath("Damaged.dbx")));
        w.OpenMailFile();
        w.RecoverMessages();
        // Bytes and times are unchanged after preview, view, recovery, extraction and a second
        // open.
        QVERIFY(before == snapshot());
    }

    void progressDialog() {
        TFrmProgress& progress = FrmProgress();
        // Every call returns the same dialog.
        QCOMPARE(&FrmProgress(), &progress);
        QCOMPARE(progress.size(), QSize(377, 62));
        QVERIFY(progress.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(progress.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(progress.FlatButton1->text(), QStringLiteral("Cancel"));
        QCOMPARE(progress.PBar1->geometry(), QRect(0, 16, 377, 25));
        CancelRequested = false;
        progress.SetBar(40);
        // A second click keeps the flag set and leaves the bar at 40.
        progress.FlatButton1->click();
        progress.FlatButton1->click();
        QVERIFY(CancelRequested);
        QCOMPARE(progress.Bar(), 40);
        // Cleared so that later tests start without a pending cancel.
        CancelRequested = false;
    }

    void scrollingMakesVisibleTextsOnly() {
        Session s;
        TForm1& w = *s.Window;
        auto message = std::make_shared<const Toe5_MessageInfo>();
        // 100000 rows share one message object, so the list is large but cheap to fill.
        w.State().MessageList.assign(100000, message);
        // Counts the cell texts the model has made. Only the difference from here on is checked.
        const long long before = w.ListMailModel()->TextsMade();
        w.SetListRowCount(100000);
        QApplication::processEvents();
        w.ListMail()->verticalScrollBar()->setValue(50000);
        QApplication::processEvents();
        // 7 columns times 200 rows: only the rows brought into view at the top and at the middle
        // may have their texts made, never all 100000.
        QVERIFY(w.ListMailModel()->TextsMade() - before < 7 * 200);
        // Empties the list and the model again before the window is destroyed.
        w.SetListRowCount(0);
        w.State().MessageList.clear();
    }
};

// Makes the application object and runs every private slot in order, each _data slot feeding the
// test of the same name.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
