// The message reader and the Character Set menu, on a mail file of MIME messages written
// with the fixture writer, every chooser and question answered by the scripted stand-in.

#include <filesystem>
#include <fstream>

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

#include "scripted_interaction.h"
#include "ui/dialogs/message_body_view.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/reader_window.h"
#include "ui/dialogs/search_dialog.h"
#include "ui/main/folder_tree_view.h"
#include "ui/main/main_window.h"
#include "ui/main/message_list_model.h"
#include "ui/main/message_list_view.h"
#include "window_fixtures.h"

using namespace dorvane;
using namespace dorvane::ui;
using dorvane::ui::test::ReadFileBytes;

namespace {

namespace fs = std::filesystem;

// Builds one stored message with the given sender, subject and raw text; the recipient and
// received time are the same for all three messages in Session.
fixture::MessageSpec Stored(const std::string& from, const std::string& subject,
                            const std::string& text) {
    fixture::MessageSpec m;
    m.From = from;
    m.To = "Reader <reader@example.org>";
    m.Subject = subject;
    m.Received = fixture::FileTimeOf(2004, 3, 1, 10);
    m.Text = text;
    return m;
}

// Written by a Russian Windows: 8-bit headers in windows-1251, no label anywhere.
const std::string kCyrillicFrom = "\xCF\xE5\xF2\xF0 <petr@example.ru>";  // Петр
// Both strings are used twice, as the stored list fields and again inside the raw text, so the
// list, the reader and the search all work on the same unlabelled bytes.
const std::string kCyrillicSubject = "\xCF\xF0\xE8\xE2\xE5\xF2";         // Привет

// Two attachments, one of them with a name that climbs out of any directory.
const std::string kAttachments =
    "From: Ann <ann@example.org>\r\nTo: Reader <reader@example.org>\r\n"
    "Cc: Ben <ben@example.org>\r\nDate: Mon, 3 May 2004 10:00:00 +0000\r\n"
    "Subject: Two files\r\nContent-Type: multipart/mixed; boundary=x\r\n\r\n"
    "--x\r\nContent-Type: text/plain\r\n\r\nSee the files.\r\n"
    "--x\r\nContent-Type: text/plain; name=\"../../evil.txt\"\r\n"
    "Content-Disposition: attachment; filename=\"../../evil.txt\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nZXZpbA==\r\n"
    "--x\r\nContent-Type: image/jpeg; name=photo.jpg\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\n/9j/4AAQ\r\n--x--\r\n";

// A picture of the given size as PNG bytes.
QByteArray Png(int width, int height) {
    // Only the size matters to the callers: the HTML test compares the picture decoded from the
    // cid part with 2x3.
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// An HTML body naming its own 2x3 picture, one on a server and two on this machine.
std::string HtmlMessage() {
    // The four img sources are a cid reference answered by the related part with Content-ID
    // <logo@shop>, a remote http address, an absolute file URL and a bare relative name; the HTML
    // test expects only the first to load.
    return "From: Shop <shop@example.com>\r\nSubject: Offer\r\n"
           "Content-Type: multipart/related; boundary=r\r\n\r\n"
           "--r\r\nContent-Type: text/html\r\n\r\n<p>Hello <b>there</b></p>"
           "<img src=\"cid:logo@shop\"><img src=\"http://tracker.example.com/t.png\">"
           "<img src=\"file:///etc/hostname\"><img src=\"secret.png\">\r\n"
           "--r\r\nContent-Type: image/png\r\nContent-ID: <logo@shop>\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           Png(2, 3).toBase64().toStdString() + "\r\n--r--\r\n";
}

// Opens a mail file of three messages through the scripted chooser, so row 0 is the Cyrillic
// message, row 1 the two attachments and row 2 the HTML offer, in the order given to
// BuildMessageFile.
struct Session : dorvane::ui::test::WindowSession {
    std::string MailFile;

    Session() {
        // OtherPath puts the file in OtherDir, the same directory where the HTML test later writes
        // secret.png and makes the working directory.
        MailFile = Store.OtherPath("Mail.dbx");
        // The Cyrillic message's raw text repeats its headers in the same 8-bit bytes and has a
        // two-byte body, which reads correctly only once windows-1251 is chosen.
        fixture::BuildMessageFile({Stored(kCyrillicFrom, kCyrillicSubject,
                                          "From: " + kCyrillicFrom + "\r\nSubject: " +
                                              kCyrillicSubject + "\r\n\r\n\xC4\xE0\r\n"),
                                   Stored("Ann <ann@example.org>", "Two files", kAttachments),
                                   Stored("Shop <shop@example.com>", "Offer", HtmlMessage())})
            .Save(MailFile);
        // OpenMailFile asks the chooser for a file, and queuing the path first makes it answer
        // without a dialog; a chooser asked with nothing queued only adds to UnexpectedChoosers.
        Interaction.NextMailFiles.push_back(QString::fromStdString(MailFile));
        Window->OpenMailFile();
    }
    void Select(int row) { Window->ListMail()->selectRow(row); }
    // Selects the row and triggers the menu action as a user would; if no reader appears, qFatal
    // stops the whole run instead of failing one case.
    TFormReader& Read(int row) {
        Select(row);
        Window->ActionByCaption("Read Message")->trigger();
        TFormReader* reader = FormReader();
        if (reader == nullptr) qFatal("no reader");
        return *reader;
    }
    QString Cell(int row, int column) const {
        // Reads a list cell through the model; column 0 holds the sender and column 3 the subject,
        // as the character-set test uses them.
        return Window->ListMailModel()->index(row, column).data().toString();
    }
};

// Closing only schedules the reader's deletion, and sending the posted DeferredDelete events
// destroys it now, so a later FormReader() in the same test returns null.
void CloseReader() {
    if (FormReader() != nullptr) FormReader()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// Each slot builds its own Session; cleanup closes any reader left open after each slot, and
// cleanupTestCase releases the progress form once after all of them.
class ReaderWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { CloseReader(); }
    void cleanupTestCase() { ReleaseFrmProgress(); }

    void opensAndFollowsTheSelection() {
        Session s;
        TFormReader& reader = s.Read(1);
        QVERIFY(reader.isVisible());
        QVERIFY(reader.parent() == s.Window.get());
        QCOMPARE(reader.FromValue->text(), QStringLiteral("Ann <ann@example.org>"));
        QCOMPARE(reader.ToValue->text(), QStringLiteral("Reader <reader@example.org>"));
        QVERIFY(!reader.CcValue->isHidden());
        QCOMPARE(reader.CcValue->text(), QStringLiteral("Ben <ben@example.org>"));
        QCOMPARE(reader.DateValue->text(), QStringLiteral("Mon, 3 May 2004 10:00:00 +0000"));
        QCOMPARE(reader.SubjectValue->text(), QStringLiteral("Two files"));
        QCOMPARE(reader.Body->toPlainText(), QStringLiteral("See the files."));
        QVERIFY(!reader.AttachmentStrip->isHidden());
        QCOMPARE(reader.AttachmentList->count(), 2);
        // The climbing name is listed without its directory part, and the size counts decoded
        // bytes: the save test reads them back as the four bytes of evil.
        QCOMPARE(reader.AttachmentList->item(0)->text(), QStringLiteral("evil.txt (4 bytes)"));

        // A click on another row shows that message in the open reader; Cc goes.
        s.Select(0);
        // The same reader object stays open and is refilled with the selected message, not
        // replaced by a new window.
        QCOMPARE(FormReader(), &reader);
        // No set has been chosen yet, so the 8-bit sender is read as windows-1252, the default,
        // and is compared with that reading of the stored bytes.
        QCOMPARE(reader.FromValue->text(), Q("\xC3\x8F\xC3\xA5\xC3\xB2\xC3\xB0 <petr@example.ru>"));
        QVERIFY(reader.CcValue->isHidden());
        QVERIFY(reader.AttachmentStrip->isHidden());

        // Show Source: the stored text as it is, then the body again.
        s.Select(2);
        // The first click swaps the body for the raw stored text, headers included; the second
        // swaps back to the rendered HTML, whose bold tag no longer shows in the plain text.
        QTest::mouseClick(reader.SourceButton, Qt::LeftButton);
        QVERIFY(reader.Body->toPlainText().contains(QStringLiteral("Content-ID: <logo@shop>")));
        QTest::mouseClick(reader.SourceButton, Qt::LeftButton);
        QVERIFY(reader.Body->toPlainText().startsWith(QStringLiteral("Hello there")));

        // Enter on the list reads the selected message; so does View where no program
        // opens .eml files, instead of a box.
        CloseReader();
        s.Select(1);
        // Return on the list view opens the reader for the selected row without going through the
        // menu.
        QTest::keyClick(s.Window->ListMail(), Qt::Key_Return);
        QVERIFY(FormReader() != nullptr);
        QCOMPARE(FormReader()->SubjectValue->text(), QStringLiteral("Two files"));
        CloseReader();
        // With ShellWorks false, OpenWithShell reports failure; View then opens the reader
        // instead, and the empty Boxes list shows that no error box was raised.
        s.Interaction.ShellWorks = false;
        s.Window->ActionByCaption("Quick/View")->trigger();
        QVERIFY(FormReader() != nullptr);
        QVERIFY(s.Interaction.Boxes.empty());
        QCOMPARE(s.Interaction.UnexpectedChoosers, 0);
    }

    void readsSalvagedMessages() {
        Session s;
        // The second queued answer makes the next OpenMailFile pick Damaged.dbx; RecoverMessages
        // puts the window in RecoveredMode, and the reader must open salvaged rows like stored
        // ones.
        s.Interaction.NextMailFiles.push_back(Q(s.Store.OtherPath("Damaged.dbx")));
        s.Window->OpenMailFile();
        s.Window->RecoverMessages();
        QVERIFY(s.Window->State().RecoveredMode);
        TFormReader& reader = s.Read(1);
        QCOMPARE(reader.SubjectValue->text(), QStringLiteral("Second"));
        QCOMPARE(reader.FromValue->text(), QStringLiteral("Ben <ben@example.org>"));
    }

    void savesAttachmentsUnderSafeNamesAndAsksBeforeReplacing() {
        Session s;
        TFormReader& reader = s.Read(1);
        // QTemporaryDir deletes itself and its contents when the test ends; saving one level down
        // in inner means a file written upward by the climbing name would still land under target
        // and be counted.
        QTemporaryDir target;
        const fs::path dir = target.path().toStdString() + "/inner";
        fs::create_directories(dir);

        // Cancelled: nothing.
        s.Interaction.NextDirectories.push_back(QString());
        QTest::mouseClick(reader.SaveAllButton, Qt::LeftButton);
        QVERIFY(fs::is_empty(dir));

        // Save All: the decoded bytes, the climbing name kept inside the directory.
        s.Interaction.NextDirectories.push_back(Q(dir.string()));
        QTest::mouseClick(reader.SaveAllButton, Qt::LeftButton);
        QCOMPARE(ReadFileBytes((dir / "evil.txt").string()), std::string("evil"));
        QCOMPARE(ReadFileBytes((dir / "photo.jpg").string()),
                 std::string("\xFF\xD8\xFF\xE0\x00\x10", 6));
        // Counting recursively from target, not from inner, gives 3: the inner directory plus the
        // two files; a file written above inner would raise the count.
        QCOMPARE(std::distance(fs::recursive_directory_iterator(target.path().toStdString()), {}),
                 3);
        QVERIFY(s.Interaction.Questions.empty());

        // Again: each file there is replaced only on Yes.
        std::ofstream(dir / "evil.txt", std::ios::binary) << "mine";
        std::ofstream(dir / "photo.jpg", std::ios::binary) << "mine";
        s.Interaction.NextDirectories.push_back(Q(dir.string()));
        // Answers are used in order: No for evil.txt, asked first, and Yes for photo.jpg, so only
        // the photo gets its decoded bytes back while the text file keeps mine.
        s.Interaction.NextAnswers = {false, true};
        QTest::mouseClick(reader.SaveAllButton, Qt::LeftButton);
        QCOMPARE(s.Interaction.Questions.size(), std::size_t{2});
        QCOMPARE(s.Interaction.Questions[0],
                 Q((dir / "evil.txt").string()) + " already exists. Replace it?");
        QCOMPARE(ReadFileBytes((dir / "evil.txt").string()), std::string("mine"));
        QCOMPARE(ReadFileBytes((dir / "photo.jpg").string()),
                 std::string("\xFF\xD8\xFF\xE0\x00\x10", 6));
        // Still two entries, so declining a replacement writes no copy under another name.
        QCOMPARE(std::distance(fs::directory_iterator(dir), {}), 2);

        // Save: the selected one only. A directory that cannot be written names the file.
        reader.AttachmentList->setCurrentRow(1);
        // The chosen directory does not exist and Save does not create it, so creating the file
        // fails and the box names its full path.
        const std::string missing = target.path().toStdString() + "/missing";
        s.Interaction.NextDirectories.push_back(Q(missing));
        QTest::mouseClick(reader.SaveButton, Qt::LeftButton);
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
        QCOMPARE(s.Interaction.Boxes[0].Text, Q("Cannot create file " + missing + "/photo.jpg."));
        QVERIFY(!fs::exists(missing));
        QCOMPARE(s.Interaction.UnexpectedChoosers, 0);
    }

    void htmlLoadsOnlyTheMessagesOwnParts() {
        Session s;
        // A picture where a relative name would find it, were files looked up at all.
        QImage(7, 5, QImage::Format_RGB32).save(Q(s.Store.OtherPath("secret.png")), "PNG");
        const QString before = QDir::currentPath();
        QDir::setCurrent(Q(s.Store.OtherDir));
        TFormReader& reader = s.Read(2);
        MessageBodyView& body = *reader.Body;
        QVERIFY(body.toPlainText().startsWith(QStringLiteral("Hello there")));
        // Calls the view's loader directly, as the document does during layout, and takes the
        // result as an image.
        const auto picture = [&](const char* address) {
            return body.loadResource(QTextDocument::ImageResource, QUrl(address)).value<QImage>();
        };
        QCOMPARE(picture("cid:logo@shop").size(), QSize(2, 3));
        const char* refused[] = {"http://tracker.example.com/t.png", "file:///etc/hostname",
                                 "secret.png", "cid:other@shop", "cid:"};
        // Each refused address gives a 1x1 image: the remote one, the file URL, the relative name,
        // an unknown Content-ID and an empty one.
        for (const char* address : refused) QCOMPARE(picture(address).size(), QSize(1, 1));
        // Only image resources are served; a style sheet request gets an invalid variant.
        QVERIFY(!body.loadResource(QTextDocument::StyleSheetResource, QUrl("style.css")).isValid());
        // Laid out, the document holds its own picture and none from the file system.
        body.document()->size();
        const auto taken = [&](const char* address) {
            return body.document()
                ->resource(QTextDocument::ImageResource, QUrl(address))
                .value<QImage>()
                .size();
        };
        QCOMPARE(taken("cid:logo@shop"), QSize(2, 3));
        // Only inequality is checked: whatever the document keeps for the relative name, it is not
        // the file's 7x5 picture.
        QVERIFY(taken("secret.png") != QSize(7, 5));
        // Clicked links are not followed, either inside the view or in an outside program.
        QVERIFY(!body.openLinks() && !body.openExternalLinks());
        QDir::setCurrent(before);
    }

    void characterSetForListSearchTreeAndReader() {
        Session s;
        TForm1& w = *s.Window;
        // windows-1252 is checked at start, so the subject cell shows the stored bytes read in
        // that set.
        QVERIFY(w.ActionByCaption("Character Set/windows-1252")->isChecked());
        QCOMPARE(s.Cell(0, 3), Q("\xC3\x8F\xC3\xB0\xC3\xA8\xC3\xA2\xC3\xA5\xC3\xB2"));  // Ïðèâåò
        TFormReader& reader = s.Read(0);

        // Triggering another set decodes the list cells and the open reader's headers and body
        // again, and moves the check mark away from windows-1252.
        w.ActionByCaption("Character Set/windows-1251")->trigger();
        QVERIFY(w.ActionByCaption("Character Set/windows-1251")->isChecked());
        QVERIFY(!w.ActionByCaption("Character Set/windows-1252")->isChecked());
        QCOMPARE(s.Cell(0, 0), QStringLiteral("Петр <petr@example.ru>"));
        QCOMPARE(s.Cell(0, 3), QStringLiteral("Привет"));
        QCOMPARE(reader.SubjectValue->text(), QStringLiteral("Привет"));
        // The body keeps the line break stored after its two bytes, hence the trailing newline.
        QCOMPARE(reader.Body->toPlainText(), QStringLiteral("Да\n"));

        // The search's text is encoded in the same set and matches the stored bytes.
        ShowSearch(w);
        TFormSearch& search = *FormSearch();
        search.EditFrom->setText(QStringLiteral("Петр"));
        // FlatButton2 is Find Now; the From text is encoded in windows-1251 before matching, so it
        // finds the one message whose stored sender holds those bytes.
        QTest::mouseClick(search.FlatButton2, Qt::LeftButton);
        QCOMPARE(w.ListMailModel()->rowCount(), 1);
        QCOMPARE(s.Cell(0, 3), QStringLiteral("Привет"));
        // A text the set cannot hold could match nothing stored in it: said, list kept.
        search.EditFrom->setText(QStringLiteral("日本"));
        QTest::mouseClick(search.FlatButton2, Qt::LeftButton);
        QCOMPARE(w.ListMailModel()->rowCount(), 1);
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
        QVERIFY(s.Interaction.Boxes[0].Text.contains(QStringLiteral("windows-1251")));
        search.close();

        // Folder names too; and the next start remembers the choice.
        const std::string catalogue = s.Store.OtherPath("cyrillic/folders.dbx");
        // The catalogue gets its own subdirectory and holds one folder whose name is stored as
        // windows-1251 bytes.
        fs::create_directories(fs::path(catalogue).parent_path());
        fixture::BuildCatalogue({{"\xC2\xF5\xEE\xE4\xFF\xF9\xE8\xE5", 1, 0, "Inbox.dbx"}})
            .Save(catalogue);
        s.Interaction.NextMailFiles.push_back(Q(catalogue));
        w.OpenMailFile();
        QCOMPARE(w.ListFolder()->topLevelItem(0)->text(0), QStringLiteral("Входящие"));
        // Switching back decodes the folder tree's names again, showing the same bytes as
        // windows-1252.
        w.ActionByCaption("Character Set/windows-1252")->trigger();
        QCOMPARE(w.ListFolder()->topLevelItem(0)->text(0),
                 Q("\xC3\x82\xC3\xB5\xC3\xAE\xC3\xA4\xC3\xBF\xC3\xB9\xC3\xA8\xC3\xA5"));
        w.ActionByCaption("Character Set/gbk")->trigger();
        // The choice is written as soon as the item is triggered, not on exit:
        // RememberedTextCharset already returns gbk.
        QCOMPARE(RememberedTextCharset()->Name(), std::string("gbk"));
    }
};

QTEST_MAIN(ReaderWindowTest)
#include "reader_window_test.moc"
