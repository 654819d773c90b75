/*
 * Builds, in a fresh temporary directory, the mail stores the window tests open, and wraps a main
 * window around them. FixtureStore's constructor writes a store catalogue and its folder files
 * under Root/store. Under Root/other it writes a second catalogue, a nested one in lone, single
 * folder files, a folder with no messages, one whose index is wiped, and a 100-byte file of zeros.
 * WindowSession builds the store as a member first, then points QSettings at a per-run directory
 * and clears it, writes a help file into the root, and only then creates and shows the window on
 * that store.
 */
#include "window_fixtures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QSettings>
#include <QtTest>

#include "ui/dialogs/progress_dialog.h"

namespace dorvane::ui::test {

namespace {

using fixture::FileTimeOf;
using fixture::MessageSpec;

// Every message goes to the same reader; received is a file time, and the undated Inbox message
// passes 0.
MessageSpec Message(const std::string& from, const std::string& subject, std::uint64_t received,
                    const std::string& text) {
    MessageSpec m;
    m.From = from;
    m.To = "Reader <reader@example.org>";
    m.Subject = subject;
    m.Received = received;
    m.Text = text;
    return m;
}

MessageSpec Composed(const std::string& from, const std::string& subject, const std::string& date) {
    // The text is composed from this spec, so it carries the From and Subject set here with the
    // given Date header and a body naming the subject.
    MessageSpec m = Message(from, subject, FileTimeOf(2004, 5, 1, 9), "");
    m.Text = fixture::ComposeMessageText(m, date, "Body of " + subject + "\r\n");
    return m;
}

// A folder file whose index has been wiped, as a crash leaves it: only Recover finds its
// messages.
fixture::DbxWriter DamagedFile(const std::vector<MessageSpec>& messages,
                               std::vector<fixture::BuiltMessage>& built) {
    fixture::DbxWriter w(fixture::DbxWriter::kRealHeaderSize);
    std::vector<std::int32_t> records;
    for (const auto& message : messages) {
        built.push_back(fixture::AddMessage(w, message));
        records.push_back(built.back().Record);
    }
    // Messages are written first, so every byte from here on belongs to the index that AddIndex
    // appends.
    const std::int32_t indexStart = w.Size();
    w.SetMessageRoot(fixture::AddIndex(w, records, 8));
    w.SetItemCount(static_cast<std::int32_t>(messages.size()));
    // Zeroing the index after the root and item count are set leaves the header pointing at a
    // wiped index while the message records before it stay whole.
    std::fill(w.Bytes().begin() + indexStart, w.Bytes().end(), 0);
    w.AddPadding(256);
    return w;
}

}  // namespace

FixtureStore::FixtureStore() {
    namespace fs = std::filesystem;
    const fs::path root = Root.path().toStdString();
    StoreDir = (root / "store").string();
    OtherDir = (root / "other").string();
    fs::create_directories(StoreDir);
    fs::create_directories(OtherDir);
    // The lone directory holds a catalogue of its own, apart from the one in other.
    fs::create_directories(OtherDir + "/lone");

    // Garden's third value names Projects' second, nesting it there; Missing.dbx is never written,
    // and Upper.DBX tests an upper-case extension.
    fixture::BuildCatalogue({{"Outlook Express", 0, 0, ""},
                             {"Inbox", 1, 0, "Inbox.dbx"},
                             {"Projects", 7, 0, ""},
                             {"Garden", 8, 7, "Garden.dbx"},
                             {"Missing", 9, 0, "Missing.dbx"},
                             {"Upper", 10, 0, "Upper.DBX"}})
        .Save(StorePath("folders.dbx"));
    // The specs are kept so tests can compare what the window shows with what was written;
    // InboxBuilt records where each landed.
    Inbox = {
        // Line breaks of all three kinds: the preview writes each as CR LF.
        Message("bob <bob@example.org>", "beta", FileTimeOf(2004, 3, 1, 10),
                "From: bob\nTo: reader\rSubject: beta\r\n\r\nbody\n"),
        Message("Alice <alice@example.org>", "Alpha", FileTimeOf(2004, 3, 2, 11),
                "From: Alice\r\nSubject: Alpha\r\n\r\nHello\r\n"),
        Message("9 Digits <nine@example.org>", "gamma", 0, "From: 9 Digits\r\n\r\nNo date\r\n"),
        Message("carol <carol@example.org>", "ALPHA ", FileTimeOf(2003, 1, 1, 8),
                "From: carol\r\n\r\nOld\r\n"),
    };
    fixture::BuildMessageFile(Inbox, {}, &InboxBuilt).Save(StorePath("Inbox.dbx"));
    fixture::BuildMessageFile({Message("Gardener", "Roses", FileTimeOf(2004, 6, 1), "Roses\r\n"),
                               Message("Gardener", "Tulips", FileTimeOf(2004, 6, 2), "Tulips\r\n")})
        .Save(StorePath("Garden.dbx"));
    fixture::BuildMessageFile({Message("Shouter", "Caps", FileTimeOf(2004, 7, 1), "Caps\r\n")})
        .Save(StorePath("Upper.DBX"));

    fixture::BuildCatalogue({{"Outlook Express", 0, 0, ""},
                             {"Elsewhere", 1, 0, "Elsewhere.dbx"},
                             {"Second", 2, 0, "Second.dbx"}})
        .Save(OtherPath("folders.dbx"));
    // The same catalogue under a name differing only in case.
    fs::copy_file(OtherPath("folders.dbx"), OtherPath("Folders.dbx"));
    fixture::BuildCatalogue({{"Lonely", 1, 0, "Lonely.dbx"}}).Save(OtherPath("lone/folders.dbx"));
    fixture::BuildMessageFile({Message("A", "one", FileTimeOf(2004, 1, 1), "one\r\n"),
                               Message("B", "two", FileTimeOf(2004, 1, 2), "two\r\n"),
                               Message("C", "three", FileTimeOf(2004, 1, 3), "three\r\n")})
        .Save(OtherPath("Elsewhere.dbx"));
    fixture::BuildMessageFile({Message("D", "four", FileTimeOf(2004, 1, 4), "four\r\n")})
        .Save(OtherPath("Second.dbx"));
    fixture::BuildMessageFile({Message("E", "lonely", FileTimeOf(2004, 1, 5), "lonely\r\n")})
        .Save(OtherPath("lone/Lonely.dbx"));
    fixture::BuildMessageFile({}).Save(OtherPath("Empty.dbx"));
    // A folder file with another extension, so it can only be opened as a single file.
    fixture::BuildMessageFile({Message("F", "single", FileTimeOf(2004, 2, 1), "single\r\n"),
                               Message("G", "double", FileTimeOf(2004, 2, 2), "double\r\n")})
        .Save(OtherPath("Single.dbt"));
    DamagedFile({Composed("Ann <ann@example.org>", "First", "Mon, 3 May 2004 10:00:00 +0000"),
                 Composed("Ben <ben@example.org>", "Second", "Tue, 4 May 2004 10:00:00 +0000"),
                 Composed("Cid <cid@example.org>", "Third", "Wed, 5 May 2004 10:00:00 +0000")},
                DamagedBuilt)
        .Save(OtherPath("Damaged.dbx"));
    // Too short to hold a header.
    std::ofstream(OtherPath("tiny.dbx"), std::ios::binary) << std::string(100, '\0');
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open yields an empty range, so an unreadable file gives an empty
    // string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The window remembers the user's choices (the character set); a test run keeps them in a
// directory of its own, never in the user's settings, and starts with none.
void KeepSettingsApart() {
    // Static, so every session in a run shares one directory; the clear below empties it for each
    // session.
    static QTemporaryDir directory;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, directory.path());
    QSettings(QStringLiteral("dorvane"), QStringLiteral("dorvane")).clear();
}

WindowSession::WindowSession(TForm1::StoreLocator locator, TForm1::StartWith start) {
    KeepSettingsApart();
    // The same root the help file is written into just below.
    Interaction.Directory = Store.Root.path();
    // The program's directory holds the help file, as a build tree's does.
    std::ofstream(Store.Root.filePath("help.chm").toStdString(), std::ios::binary) << "ITSF";
    // Without a locator the window is pointed at Root/store.
    if (!locator) locator = [dir = Store.StoreDir] { return dir; };
    Window = std::make_unique<TForm1>(Interaction, std::move(locator), start);
    Window->show();
    // Waits until the window is exposed, so clicks sent afterwards reach it.
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    // The tests click Cancel between two given steps, so every step lets the events run.
    FrmProgress().SetPaintInterval(0);
}

}  // namespace dorvane::ui::test
