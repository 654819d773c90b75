// Kept dates, mbox files, whole-store export and update runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "../temp_dir.h"
#include "export/export_naming.h"
#include "export/mbox_export.h"
#include "export/message_export.h"
#include "export/store_export.h"
#include "mail_store_builder.h"

namespace dorvane {
namespace {

// Settings that differ from the defaults only in update mode and output format.
ExportSettings Settings(bool update, ExportFormat format) {
    ExportSettings settings;
    settings.Update = update;
    settings.Format = format;
    return settings;
}

namespace fs = std::filesystem;

// Reads in binary so CR LF and quoting are compared byte for byte; a file that cannot be opened
// reads as empty.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every regular file under root with its bytes and modification time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> Snapshot(const fs::path& root) {
    // Keyed by the path relative to root, so snapshots of different output directories compare
    // equal when their files' names, bytes and write times all match.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        files[fs::relative(entry.path(), root).string()] = {ReadFile(entry.path()),
                                                            entry.last_write_time()};
    }
    return files;
}

// The body's first line begins with "From " so mbox writers must quote it. The Date header is
// 14:05 at +0100, which stable names use when there is no received time.
fixture::MessageSpec Mail(int n, std::uint64_t received) {
    fixture::MessageSpec m;
    m.From = "Sender " + std::to_string(n);
    m.Subject = "Subject " + std::to_string(n);
    m.Received = received;
    m.Text = "From: Sender <s" + std::to_string(n) + "@example.org>\r\nSubject: " + m.Subject +
             "\r\nDate: Tue, 6 Jan 2004 14:05:00 +0100\r\n\r\nFrom here on, body " +
             std::to_string(n) + ".\r\n";
    return m;
}

// Rows 0 to count-1, so the export covers the whole list in order.
std::vector<std::size_t> Rows(std::size_t count) {
    std::vector<std::size_t> rows(count);
    for (std::size_t i = 0; i < count; ++i) rows[i] = i;
    return rows;
}

TEST(KeptDates, ExportedFilesCarryTheReceivedTimeWhenItIsADate) {
    using namespace std::chrono;
    const auto received = fixture::FileTimeOf(2004, 1, 6, 13, 5);
    // Only a received time inside the year window becomes a file time: zero, dates in 1985 or
    // 2060, and all-ones ticks give nothing.
    const struct {
        std::uint64_t Ticks;
        bool Kept;
    } cases[] = {{received, true},
                 {0, false},
                 {fixture::FileTimeOf(1985, 5, 1), false},  // before the year window
                 {fixture::FileTimeOf(2060, 5, 1), false},  // after it
                 {0xFFFFFFFFFFFFFFFFULL, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReceivedFileTime(FileTime::FromTicks(c.Ticks)).has_value(), c.Kept) << c.Ticks;
    }
    const auto kept = ReceivedFileTime(FileTime::FromTicks(received));
    ASSERT_TRUE(kept);
    // 1073394300 seconds after 1970 is 2004-01-06 13:05:00 UTC, so the file time is the received
    // instant with no time-zone shift.
    EXPECT_EQ(floor<seconds>(file_clock::to_sys(*kept)).time_since_epoch().count(), 1073394300);

    testing::TempDir dir;
    const std::string file =
        dir.Write("Inbox.dbx", fixture::BuildMessageFile({Mail(1, received), Mail(2, 0)}).Bytes());
    ReaderState reader;
    MessageList messages;
    // ReadDbxIndex fills the message list whose rows ExtractMessages then writes; both calls get
    // the same ReaderState.
    ReadDbxIndex(reader, file, nullptr, &messages);
    // Taken a minute before writing, so a file that keeps its own write time still compares later
    // on a coarse file clock.
    const auto before = fs::file_time_type::clock::now() - minutes(1);
    ASSERT_EQ(ExtractMessages(reader, file, false, messages, {0, 1}, dir.File("")).Written, 2u);
    std::map<char, fs::file_time_type> times;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        // Exported names start with the message's 1-based position among the chosen rows, so the
        // first character tells row 0 from row 1.
        if (entry.path().extension() == ".eml") times[name[0]] = entry.last_write_time();
    }
    EXPECT_EQ(times['1'], *kept);
    EXPECT_GT(times['2'], before);  // no time: left as written
}

TEST(ParallelWriters, WriteWhatOneWriterWritesAndCountFailuresInRowOrder) {
    testing::TempDir dir;
    std::vector<fixture::MessageSpec> specs;
    for (int i = 0; i < 150; ++i)
        specs.push_back(Mail(i, fixture::FileTimeOf(2004, 2, 1 + i % 28)));
    const std::string file = dir.Write("Inbox.dbx", fixture::BuildMessageFile(specs).Bytes());
    ReaderState reader;
    MessageList messages;
    ReadDbxIndex(reader, file, nullptr, &messages);
    // Rows 40 and 90 cannot be written: a directory stands where their files would go.
    std::map<std::size_t, std::map<std::string, std::pair<std::string, fs::file_time_type>>> runs;
    // The same export with one writer and with four, each into its own directory, so the results
    // can be compared afterwards.
    for (const std::size_t writers : {1, 4}) {
        const fs::path out = dir.Path() / ("w" + std::to_string(writers));
        ExportSettings settings;
        settings.Writers = writers;
        fs::create_directories(out / "probe");
        // A probe export of just rows 40 and 90 numbers them 1 and 2. The full run numbers them 41
        // and 91, so swapping the prefix gives the names those files will have, where directories
        // are then made to block them.
        ExportTally probe =
            ExtractMessages(reader, file, false, messages, {40, 90}, (out / "probe").string());
        ASSERT_EQ(probe.Written, 2u);
        for (const auto& entry : fs::directory_iterator(out / "probe")) {
            const std::string name = entry.path().filename().string();
            fs::create_directories(
                out / (name[0] == '1' ? "41" + name.substr(1) : "91" + name.substr(1)));
        }
        fs::remove_all(out / "probe");
        const ExportTally tally = ExtractMessages(
            reader, file, false, messages, Rows(messages.size()), out.string(), {}, settings);
        // 150 rows less the two blocked ones. The failures are counted and the run goes on.
        EXPECT_EQ(tally.Written, 148u);
        EXPECT_EQ(tally.WriteFailures, 2u);
        // With four writers the first failure named is still row 40's, so failures are reported in
        // row order, not in the order writers finish.
        EXPECT_EQ(fs::path(tally.FirstFailedPath).filename().string().substr(0, 3), "41_");
        runs[writers] = Snapshot(out);
    }
    // The two runs leave identical trees, bytes and modification times alike.
    EXPECT_TRUE(runs[1] == runs[4]);
}

TEST(Mbox, SenderDateAndQuoting) {
    // The address comes from the first From header, whatever its case, across a folded line or
    // before a comment. An empty address, one holding a space, a From line only in the body, or no
    // text at all gives MAILER-DAEMON.
    const std::pair<std::string, std::string> senders[] = {
        {"From: Alice <alice@example.org>\r\n\r\n", "alice@example.org"},
        {"from:   bob@example.org (Bob)\r\n\r\n", "bob@example.org"},
        {"To: x@y\r\nFrom: Carol\r\n <carol@example.net>\r\n\r\n", "carol@example.net"},
        {"From: <>\r\n\r\n", "MAILER-DAEMON"},
        {"From: \"A B\" <a b@example.org>\r\n\r\n", "MAILER-DAEMON"},
        {"Subject: none\r\n\r\nFrom: body@example.org\r\n", "MAILER-DAEMON"},
        {"", "MAILER-DAEMON"},
    };
    for (const auto& [text, sender] : senders) EXPECT_EQ(MboxSender(text), sender) << text;

    // The date is in asctime layout: the day of month is padded to two characters with a space,
    // and the year comes last.
    EXPECT_EQ(MboxDate(FileTime::FromTicks(fixture::FileTimeOf(2004, 1, 6, 13, 5))),
              "Tue Jan  6 13:05:00 2004");
    EXPECT_EQ(MboxDate(FileTime::FromTicks(fixture::FileTimeOf(2049, 12, 31, 23, 59, 59))),
              "Fri Dec 31 23:59:59 2049");
    // An empty FileTime gives the Unix epoch rather than failing.
    EXPECT_EQ(MboxDate({}), "Thu Jan  1 00:00:00 1970");

    std::string out;
    // CR, LF and CR LF all become LF. A line that is zero or more > then "From " gains one more >,
    // so ">From you" becomes ">>From you". ">>From:x" and the "From:" header are left alone. An
    // unended last line gets its LF, and a blank line follows the message.
    AppendMboxMessage(out, "From: a@b\r\n\r\nFrom me\r>From you\n>>From:x\r\nno end", {});
    EXPECT_EQ(out,
              "From a@b Thu Jan  1 00:00:00 1970\n"
              "From: a@b\n\n>From me\n>>From you\n>>From:x\nno end\n\n");
    out.clear();
    // Even an empty message gets a separator line, with MAILER-DAEMON and the epoch, and the
    // closing blank line.
    AppendMboxMessage(out, "", {});
    EXPECT_EQ(out, "From MAILER-DAEMON Thu Jan  1 00:00:00 1970\n\n");
}

// Shared tree: the top folder with no file; Inbox with six dated messages; Projects, with no file,
// holding Work and work; and Gone under Inbox, whose file does not exist.
class StoreExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<fixture::MessageSpec> inbox;
        for (int i = 0; i < 6; ++i) inbox.push_back(Mail(i, fixture::FileTimeOf(2004, 1, 1 + i)));
        dir_.Write("Inbox.dbx", fixture::BuildMessageFile(inbox).Bytes());
        dir_.Write("Work.dbx", fixture::BuildMessageFile({Mail(10, 0)}).Bytes());
        // A folder file whose index is gone: its message must be salvaged.
        auto lost = fixture::BuildMessageFile({Mail(20, fixture::FileTimeOf(2003, 3, 3))});
        // With a zero message root the index gives nothing, so Lost.dbx's one message can only
        // come from salvage.
        lost.SetMessageRoot(0);
        lost.AddPadding(200);
        dir_.Write("Lost.dbx", lost.Bytes());
        catalogue_ =
            dir_.Write("folders.dbx", fixture::BuildCatalogue({{"Outlook Express", 0, 0, ""},
                                                               {"Inbox", 1, 0, "Inbox.dbx"},
                                                               {"Projects", 2, 0, ""},
                                                               {"Work", 3, 2, "Work.dbx"},
                                                               {"work", 4, 2, "Lost.dbx"},
                                                               {"Gone", 5, 1, "Gone.dbx"}})
                                          .Bytes());
    }
    testing::TempDir dir_;
    ReaderState reader_;
    std::string catalogue_;
};

TEST_F(StoreExportTest, TheFolderTreeBecomesADirectoryTree) {
    const fs::path out = dir_.Path() / "out";
    const ExportTally tally = ExportStore(reader_, catalogue_, out.string());
    // Six folders are every catalogue entry. Eight written are Inbox's six, Work's one and Lost's
    // salvaged one, which is also counted as recovered. The one failure is the missing Gone.dbx.
    EXPECT_EQ(StoreExportSummary(tally),
              "6 folders, 8 messages written, 1 messages recovered, 0 unchanged, 1 failures.");
    const fs::path top = out / "Outlook Express";
    std::size_t inInbox = 0;
    for (const auto& entry : fs::directory_iterator(top / "Inbox")) {
        inInbox += entry.path().extension() == ".eml";
    }
    EXPECT_EQ(inInbox, 6u);
    // Gone's directory is made even though its file is missing, so the tree keeps its shape.
    EXPECT_TRUE(fs::is_directory(top / "Inbox" / "Gone"));  // missing file: counted, kept
    EXPECT_EQ(std::distance(fs::directory_iterator(top / "Projects" / "Work"), {}), 1);
    // "work" differs from "Work" only in case: a directory of its own, not a merge.
    EXPECT_EQ(std::distance(fs::directory_iterator(top / "Projects" / "work (2)"), {}), 1);
}

TEST_F(StoreExportTest, MboxPerFolderReadsBackAsTheEmlFiles) {
    const fs::path out = dir_.Path() / "mbox";
    ExportStore(reader_, catalogue_, out.string(), Settings(false, ExportFormat::Mbox));
    const std::string mbox = ReadFile(out / "Outlook Express" / "Inbox" / "Inbox.mbox");
    // The separator line takes the address from the From header and the date from the received
    // time: message 0 was received at 2004-01-01 00:00.
    EXPECT_EQ(mbox.rfind("From s0@example.org Thu Jan  1 00:00:00 2004\nFrom: Sender", 0), 0u);
    // The body's "From here on" is quoted, and a blank line ends each message before the next
    // one's separator.
    EXPECT_NE(mbox.find("\n>From here on, body 0.\n\nFrom s1@"), std::string::npos);
    // A finished run leaves no Inbox.mbox.partial behind.
    EXPECT_FALSE(fs::exists(out / "Outlook Express" / "Inbox" / "Inbox.mbox.partial"));
}

TEST_F(StoreExportTest, AnUpdateRunWritesNothingNewAndLeavesFilesAlone) {
    // Both an .eml run and an mbox run are repeated into the same directory with Update set.
    for (const bool mbox : {false, true}) {
        const fs::path out = dir_.Path() / (mbox ? "m" : "e");
        const ExportSettings update = Settings(true, mbox ? ExportFormat::Mbox : ExportFormat::Eml);
        const ExportTally first = ExportStore(reader_, catalogue_, out.string(), update);
        // The first update run still writes all eight messages, the salvaged one included.
        EXPECT_EQ(first.Written, 8u);
        const auto before = Snapshot(out);
        const ExportTally second = ExportStore(reader_, catalogue_, out.string(), update);
        EXPECT_EQ(second.Written, 0u);
        EXPECT_EQ(second.Unchanged, 8u);
        // The snapshot includes write times, so the second run rewrote no file, not even with the
        // same bytes.
        EXPECT_TRUE(Snapshot(out) == before) << mbox;
    }
}

// Cancels once `after` messages are done, and notes each folder begun.
class CancelAfter final : public ExportObserver {
  public:
    explicit CancelAfter(std::size_t after) : after_(after) {}
    // Cancelled is asked before each message and done_ counts Exported calls, so CancelAfter(2)
    // stops the run once two messages are out.
    bool Cancelled() override { return done_ >= after_; }
    void Exported(std::size_t, std::size_t, std::string_view) override { ++done_; }
    void FolderStarted(const std::string& folder, std::size_t number,
                       std::size_t folders) override {
        Folders.push_back(folder + " " + std::to_string(number) + "/" + std::to_string(folders));
    }
    std::vector<std::string> Folders;

  private:
    std::size_t after_;
    std::size_t done_ = 0;
};

// The messages under root in any of the formats: files of their own (.eml, Maildir's cur/)
// and the "From " lines of mailboxes (their bodies' are quoted).
std::size_t MessagesOnDisk(const fs::path& root) {
    // Files of their own count one each: .eml, or any file in a directory named cur. Every other
    // file is read as a mailbox, and its lines beginning "From " are counted.
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        if (entry.path().extension() == ".eml" || entry.path().parent_path().filename() == "cur") {
            ++count;
            continue;
        }
        std::istringstream lines(ReadFile(entry.path()));
        for (std::string line; std::getline(lines, line);) count += line.rfind("From ", 0) == 0;
    }
    return count;
}

TEST_F(StoreExportTest, TheObserverSeesEachFolderAndCancelEndsTheRunAfterTheMessageInHand) {
    CancelAfter never(1000);
    const fs::path all = dir_.Path() / "all";
    EXPECT_EQ(ExportStore(reader_, catalogue_, all.string(), {}, &never).Written, 8u);
    // Only folders with a file are numbered, in catalogue order, so Gone comes last although it
    // sits under Inbox. "work" keeps its own name here, while its directory is "work (2)".
    EXPECT_EQ(never.Folders,
              (std::vector<std::string>{
                  "Outlook Express/Inbox 1/4", "Outlook Express/Projects/Work 2/4",
                  "Outlook Express/Projects/work 3/4", "Outlook Express/Inbox/Gone 4/4"}));
    for (const ExportFormat format : {ExportFormat::Eml, ExportFormat::Mbox,
                                      ExportFormat::Thunderbird, ExportFormat::Maildir}) {
        // Each format gets a directory named by its enum value, so the runs cannot see each
        // other's files.
        const fs::path out = dir_.Path() / ("cancelled" + std::to_string(static_cast<int>(format)));
        CancelAfter two(2);
        const ExportTally tally =
            ExportStore(reader_, catalogue_, out.string(), Settings(false, format), &two);
        EXPECT_EQ(tally.Written, 2u) << out;
        EXPECT_EQ(tally.WriteFailures + tally.ReadFailures, 0u) << out;
        // Exactly two messages on disk in every format: a cancelled run leaves no third message,
        // finished or partial.
        EXPECT_EQ(MessagesOnDisk(out), 2u) << out;
        // The run ends inside Inbox, so no later folder is begun.
        EXPECT_EQ(two.Folders, std::vector<std::string>{"Outlook Express/Inbox 1/4"}) << out;
    }
}

TEST(UpdateRun, ANewMessageInTheMiddleIsAddedWithoutReplacingAnyFile) {
    testing::TempDir dir;
    const fs::path out = dir.Path() / "out";
    fs::create_directories(out);
    ReaderState reader;
    const auto exportFolder = [&](const std::vector<fixture::MessageSpec>& specs) {
        const std::string file = dir.Write("Inbox.dbx", fixture::BuildMessageFile(specs).Bytes());
        MessageList messages;
        ReadDbxIndex(reader, file, nullptr, &messages);
        return ExtractMessages(reader, file, false, messages, Rows(messages.size()), out.string(),
                               {}, Settings(true, ExportFormat::Eml));
    };
    // Sender 1 and 9 share a name; only the bytes tell them apart.
    fixture::MessageSpec twin = Mail(9, 0);
    // The twin shares message 1's sender and subject, so names built from them collide; only the
    // bytes tell the two apart.
    twin.From = "Sender 1";
    twin.Subject = "Subject 1";
    EXPECT_EQ(exportFolder({Mail(0, 0), Mail(1, 0), Mail(2, 0)}).Written, 3u);
    const auto before = Snapshot(out);
    // The twin goes in at row 1, pushing messages 1 and 2 down. Their earlier files are still
    // counted unchanged and left untouched, and only the twin gets a new file.
    const ExportTally again = exportFolder({Mail(0, 0), twin, Mail(1, 0), Mail(2, 0)});
    EXPECT_EQ(again.Written, 1u);
    EXPECT_EQ(again.Unchanged, 3u);
    const auto after = Snapshot(out);
    // Four files: the three earlier ones and the twin's.
    EXPECT_EQ(after.size(), 4u);
    for (const auto& [name, file] : before) EXPECT_TRUE(after.at(name) == file) << name;
}

TEST(MboxUpdate, KeepsWhatTheMailboxHoldsAndAppendsOnlyWhatItLacks) {
    testing::TempDir dir;
    const std::string file = dir.Write(
        "Inbox.dbx", fixture::BuildMessageFile({Mail(0, 0), Mail(1, 0), Mail(2, 0)}).Bytes());
    const std::string mbox = (dir.Path() / "out.mbox").string();
    ReaderState reader;
    MessageList messages;
    ReadDbxIndex(reader, file, nullptr, &messages);
    // Each run exports the chosen rows into the same mailbox with Update set.
    const auto run = [&](std::vector<std::size_t> rows) {
        return ExportMboxFile(reader, file, false, messages, rows, mbox,
                              Settings(true, ExportFormat::Mbox));
    };
    // The digit after each "body " gives the messages in the mailbox in file order.
    const auto bodies = [&] {
        std::vector<std::string> found;
        const std::string text = ReadFile(mbox);
        for (auto at = text.find("body "); at != std::string::npos; at = text.find("body ", at + 1))
            found.push_back(text.substr(at + 5, 1));
        return found;
    };
    EXPECT_EQ(run({0}).Written, 1u);
    const std::string first = ReadFile(mbox);
    // Row 2 is appended after row 0, and the earlier bytes stay as the file's start.
    EXPECT_EQ(run({2}).Written, 1u);
    EXPECT_EQ(bodies(), (std::vector<std::string>{"0", "2"}));
    EXPECT_TRUE(ReadFile(mbox).starts_with(first));
    const ExportTally all = run({0, 1, 2});
    EXPECT_EQ(all.Written, 1u);
    EXPECT_EQ(all.Unchanged, 2u);
    // Row 1 lands at the end, after row 2, not in row order: missing messages are appended, never
    // inserted.
    EXPECT_EQ(bodies(), (std::vector<std::string>{"0", "2", "1"}));
    // Nothing new: the file is not touched at all.
    const auto before = Snapshot(dir.Path());
    EXPECT_EQ(run({0, 1, 2}).Unchanged, 3u);
    EXPECT_TRUE(Snapshot(dir.Path()) == before);
}

TEST(WholeFiles, AFailedWriteLeavesNothingBehind) {
    testing::TempDir dir;
    const std::string kept = (dir.Path() / "kept.eml").string();
    ASSERT_TRUE(WriteBytesFile(kept, "earlier"));
    // A write that fails half way, as on a full disk.
    const auto failing = [](std::ostream& out) {
        out << "half a message";
        out.setstate(std::ios::badbit);
    };
    EXPECT_FALSE(WriteFileWhole((dir.Path() / "new.eml").string(), failing));
    // Both fail, for a new name and for an existing file. Afterwards the directory holds only
    // kept.eml with its old bytes, so no partial file stays, under either name or any other.
    EXPECT_FALSE(WriteFileWhole(kept, failing));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kept.eml"});
    EXPECT_EQ(ReadFile(kept), "earlier");
}

// An exported file is created whole, dated as its message, whether its name is free or
// taken by an earlier run's file (which it replaces); a name taken by a directory fails
// and leaves everything as it was.
TEST(WholeFiles, ExportedFilesAreCreatedOrReplacedWholeAndDated) {
    const auto received = FileTime::FromTicks(fixture::FileTimeOf(2004, 1, 6, 13, 5));
    testing::TempDir dir;
    const std::string fresh = (dir.Path() / "1 fresh.eml").string();
    const std::string taken = (dir.Path() / "2 taken.eml").string();
    const std::string directory = (dir.Path() / "3 directory.eml").string();
    // The earlier content is longer than the new one, so a replacement that only overwrote in
    // place would leave a tail.
    ASSERT_TRUE(WriteBytesFile(taken, "an earlier run's much longer file"));
    fs::create_directory(directory);

    EXPECT_TRUE(WriteExportedFile(fresh, "fresh\r\n", received));
    EXPECT_TRUE(WriteExportedFile(taken, "taken\r\n", received));
    // A directory of that name makes the write fail.
    EXPECT_FALSE(WriteExportedFile(directory, "lost\r\n", received));

    EXPECT_EQ(ReadFile(fresh), "fresh\r\n");
    EXPECT_EQ(ReadFile(taken), "taken\r\n");
    // Both files carry the kept received time, not the time they were written.
    EXPECT_EQ(fs::last_write_time(fresh), *ReceivedFileTime(received));
    EXPECT_EQ(fs::last_write_time(taken), *ReceivedFileTime(received));
    EXPECT_TRUE(fs::is_directory(directory));
    // The blocking directory survives, still empty, and no extra file appears beside it.
    EXPECT_TRUE(fs::is_empty(directory));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1 fresh.eml", "2 taken.eml", "3 directory.eml"}));
}

TEST(StableNames, UndatedMessagesAreNamedByTheirDateHeaderElseUndated) {
    testing::TempDir dir;
    // No Date header and no received time, so this message has nothing to date its name by.
    fixture::MessageSpec noHeader = Mail(2, 0);
    noHeader.Text = "From: x@example.org\r\n\r\nno date\r\n";
    const std::string file =
        dir.Write("Inbox.dbx", fixture::BuildMessageFile({Mail(1, 0), noHeader}).Bytes());
    ReaderState reader;
    MessageList messages;
    ReadDbxIndex(reader, file, nullptr, &messages);
    ExportSettings settings;
    // With StableNames, undated messages are named by their Date header when it has one, else
    // "undated". The 1-based prefix stays.
    settings.StableNames = true;
    const fs::path out = dir.Path() / "out";
    fs::create_directories(out);
    ExtractMessages(reader, file, false, messages, Rows(2), out.string(), {}, settings);
    // The header's own clock time, 14:05, without applying its +0100 offset, formatted as list
    // dates are.
    const std::string dated = platform::FormatListDateTime({2004, 1, 6, 14, 5, 0, 0});
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{
                         "1_" + BuildExportFileName("Sender 1", "Subject 1", dated) + ".eml",
                         "2_" + BuildExportFileName("Sender 2", "Subject 2", "undated") + ".eml"}));
}

}  // namespace
}  // namespace dorvane
