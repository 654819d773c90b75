/*
 * Tests exporting messages to files: rewriting line breaks as CR LF, building file names from the
 * sender, subject and received texts, keeping hostile names inside the chosen directory, and whole
 * export runs over a built mail file. The ExportRunTest fixture writes a ten-message file to a
 * temporary directory and reads its index once in SetUp. Each run test then hands reader_, file_
 * and messages_ to ExtractMessages or ExportBatchRow. It checks the returned ExportTally, the
 * observer callbacks and the files that end up on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../temp_dir.h"
#include "export/export_naming.h"
#include "export/message_export.h"
#include "export/store_export.h"
#include "mail_store_builder.h"
#include "store/store_paths.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so CR and LF bytes come back exactly as written.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WriteWithCrLf, EveryLineBreakBecomesCrLfAndNothingElseChanges) {
    // A lone CR and a lone LF each become CR LF, while an existing CR LF stays one break. "\n\r"
    // counts as two breaks, so it gives two pairs. The explicit length 4 keeps the embedded NUL,
    // which passes through unchanged along with byte 0xE9.
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"a\nb", "a\r\nb"},
        {"a\n\rb", "a\r\n\r\nb"},
        {"end\r", "end\r\n"},
        {"", ""},
        {std::string("n\0l\xE9", 4), std::string("n\0l\xE9", 4)},
        {"\r\n\r\n", "\r\n\r\n"},
    };
    for (const auto& [in, expected] : cases) {
        std::ostringstream out;
        WriteWithCrLf(in, out);
        EXPECT_EQ(out.str(), expected);
    }
}

// The name is From_Subject_Received. ':' '.' '/' '\' '*' '"' '<' '>' '|' '?' '\'' become '-',
// while control bytes, '%' and bytes above 127 become '_'. The cut applies to the joined name: 88
// x's plus three bytes plus "_s_r" is 95 bytes. Cut to 90, that leaves 88 x's and two 0xE9 bytes,
// which then become "__".
TEST(BuildExportFileName, FourStepsOnTheBytes) {
    struct Row {
        std::string From, Subject, Received, Expected;
    };
    const Row rows[] = {
        {"Ann Lee", "Re: Minutes 4.2", "22/08/2004 10:15:30",
         "Ann Lee_Re- Minutes 4-2_22-08-2004 10-15-30"},
        {"", "", "22/08/2004", "__22-08-2004"},
        {"a\\b/c*d\"e<f>g|h?i'j", "s", "r", "a-b-c-d-e-f-g-h-i-j_s_r"},
        {"J\xFCrgen", "100% \x01tab", "r", "J_rgen_100_ _tab_r"},
        {"\xE4\xB8\xAD", "s", "r", "____s_r"},  // one "_" per byte of a wide character
        // Cut to 90 bytes before the 8-bit bytes are replaced.
        {std::string(88, 'x') + "\xE9\xE9\xE9", "s", "r", std::string(88, 'x') + "__"},
        {"../../etc/passwd", "..\\..\\x", "C:", "------etc-passwd_------x_C-"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(BuildExportFileName(row.From, row.Subject, row.Received), row.Expected)
            << row.From;
    }
    // The delimiter is inserted only when the root lacks one, so both calls give the same path.
    const std::string d(1, kPathDelimiter);
    EXPECT_EQ(ExportFilePath("root" + d, 3, "n"), "root" + d + "3_n.eml");
    EXPECT_EQ(ExportFilePath("root", 3, "n"), "root" + d + "3_n.eml");
}

// Every hostile text must produce a file and a folder whose canonical parent is the chosen root
// itself. This covers traversal, absolute paths, device names, "..", empty text, very long text
// and control bytes.
TEST(ExportNames, HostileTextsStayInsideTheChosenDirectory) {
    testing::TempDir dir;
    const fs::path root = dir.Path() / "chosen";
    fs::create_directories(root);
    const std::string hostile[] = {"../../escape",
                                   "..\\..\\escape",
                                   "/etc/passwd",
                                   "C:\\Windows",
                                   "CON",
                                   "nul",
                                   "Com1",
                                   "LPT9",
                                   "..",
                                   "",
                                   std::string(1000, 'S'),
                                   std::string("\x01\x1F\x7F\xFF\0x", 6)};
    std::size_t sequence = 0;
    for (const std::string& text : hostile) {
        const std::string file =
            ExportFilePath(root.string(), ++sequence, BuildExportFileName(text, text, text));
        // The file must really be written, since fs::canonical requires the path to exist.
        ASSERT_TRUE(WriteMessageFile(file, "x")) << text;
        EXPECT_EQ(fs::canonical(file).parent_path(), fs::canonical(root)) << text;
        const std::string folder = SafeDirectoryName(text);
        fs::create_directories(root / folder);
        EXPECT_EQ(fs::canonical(root / folder).parent_path(), fs::canonical(root)) << text;
    }
    // Device names gain a trailing "_" whatever their case. "COM10" is not one of them and stays
    // as it is. A trailing space, empty text and ".." are each made into something other than a
    // special or blank name.
    EXPECT_EQ(SafeDirectoryName("CON"), "CON_");
    EXPECT_EQ(SafeDirectoryName("lpt1"), "lpt1_");
    EXPECT_EQ(SafeDirectoryName("COM10"), "COM10");
    EXPECT_EQ(SafeDirectoryName("Inbox "), "Inbox_");
    EXPECT_EQ(SafeDirectoryName(""), "_");
    EXPECT_EQ(SafeDirectoryName(".."), "--");
}

class ExportRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<fixture::MessageSpec> messages;
        for (int i = 0; i < 10; ++i) {
            fixture::MessageSpec m;
            m.From = "Sender " + std::to_string(i);
            m.Subject = "Subject " + std::to_string(i);
            // One message per day, 1 to 10 January 2004 at noon, so each file name differs.
            m.Received = fixture::FileTimeOf(2004, 1, 1 + i, 12);
            // The text mixes LF, CR and CR LF so exported files show the rewrite.
            m.Text = "Subject: " + m.Subject + "\nline one\rline two\r\n";
            messages.push_back(m);
        }
        file_ = dir_.Write("Inbox.dbx", fixture::BuildMessageFile(messages).Bytes());
        // messages_ receives the rows in the order the index is read; the row numbers passed to
        // the exports below refer to this order.
        ReadDbxIndex(reader_, file_, nullptr, &messages_);
    }
    testing::TempDir dir_;
    ReaderState reader_;
    std::string file_;
    MessageList messages_;
};

TEST_F(ExportRunTest, SelectedRowsAreNumberedInRowOrderWithCrLfText) {
    const std::string out = dir_.File("out");
    std::filesystem::create_directories(out);
    struct Watcher final : ExportObserver {
        std::vector<std::pair<std::size_t, std::size_t>> Progress;
        std::vector<std::string> Texts;
        void Exported(std::size_t done, std::size_t total, std::string_view text) override {
            Progress.emplace_back(done, total);
            Texts.emplace_back(text);
        }
    } watcher;
    // Rows 2, 5 and 9 are exported and numbered 1 to 3 in the order given, not by their row
    // numbers.
    const ExportTally tally =
        ExtractMessages(reader_, file_, false, messages_, {2, 5, 9}, out, &watcher);
    EXPECT_EQ(tally.Written, 3u);
    EXPECT_EQ(watcher.Progress,
              (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {2, 3}, {3, 3}}));
    // The watcher sees each text as stored, before its line breaks become CR LF.
    EXPECT_EQ(watcher.Texts[0], "Subject: Subject 2\nline one\rline two\r\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        names.push_back(entry.path().filename().string());
    }
    // The names start with their single-digit sequence numbers, so the sorted order is the export
    // order.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 3u);
    // Nineteen bytes cover the number, sender and subject prefix, ahead of the received-time part.
    EXPECT_EQ(names[0].substr(0, 19), "1_Sender 2_Subject ");
    EXPECT_EQ(names[2].substr(0, 19), "3_Sender 9_Subject ");
    // The text reaches the file with every line break as CR LF.
    EXPECT_EQ(ReadFile(std::filesystem::path(out) / names[0]),
              "Subject: Subject 2\r\nline one\r\nline two\r\n");
}

TEST_F(ExportRunTest, CancelStopsBetweenRowsAndUnwritableFilesAreCounted) {
    // Cancel clicked while the second message is written: it is completed, no other begins.
    struct CancelAtTwo final : ExportObserver {
        std::size_t Done = 0;
        // The run asks after each row, so once two rows are reported it starts no third.
        bool Cancelled() override { return Done >= 2; }
        void Exported(std::size_t done, std::size_t, std::string_view) override { Done = done; }
    } cancel;
    const ExportTally cancelled =
        ExtractMessages(reader_, file_, false, messages_, {0, 1, 2, 3}, dir_.File("c"), &cancel);
    // Written and failed rows are counted together because the "c" directory is never created
    // here; what matters is that exactly two rows were attempted.
    EXPECT_EQ(cancelled.Written + cancelled.WriteFailures, 2u);

    // The directory does not exist, so every write fails; no observer is passed.
    const ExportTally failed =
        ExtractMessages(reader_, file_, false, messages_, {0, 1}, dir_.File("missing/dir"));
    EXPECT_EQ(failed.Written, 0u);
    EXPECT_EQ(failed.WriteFailures, 2u);
    // The notice begins with the failure count and names the failed files, here including the
    // first, "1_Sender 0".
    EXPECT_EQ(WriteFailureNotice(failed).substr(0, 32), "2 messages could not be written.");
    EXPECT_NE(WriteFailureNotice(failed).find("1_Sender 0"), std::string::npos);
}

TEST_F(ExportRunTest, BatchRowsOfEveryKind) {
    // A catalogue naming this folder, a single file, a damaged copy and a missing file.
    const std::string catalogue =
        dir_.Write("folders.dbx", fixture::BuildCatalogue({{"Outlook Express", 0, 0, ""},
                                                           {"In: box", 1, 0, "Inbox.dbx"},
                                                           {"Gone", 2, 0, "Gone.dbx"}})
                                      .Bytes());
    // The single message's root is set to 0 and 200 bytes of padding are added. The row still
    // yields one written message, counted in Recovered.
    auto damaged = fixture::BuildMessageFile(
        {{"a@x", "", "b@x", "Lost", "", 0,
          "From: a@x\r\nSubject: Lost\r\nDate: 6 Jan 2004\r\n\r\nx\r\n"}});
    damaged.SetMessageRoot(0);
    damaged.AddPadding(200);
    const std::string damagedFile = dir_.Write("Damaged.dbx", damaged.Bytes());

    // A catalogue row writes each listed folder into a tree under "all", with "In: box" becoming
    // "In- box". The missing Gone.dbx adds one read failure without stopping the run.
    ExportTally tally = ExportBatchRow(reader_, catalogue, dir_.File("all"));
    EXPECT_EQ(tally.Written, 10u);
    EXPECT_EQ(tally.ReadFailures, 1u);  // Gone.dbx
    EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "all" / "Outlook Express" / "In- box"));
    tally.Add(ExportBatchRow(reader_, file_, dir_.File("single")));
    tally.Add(ExportBatchRow(reader_, damagedFile, dir_.File("salvaged")));
    // 10 messages via the catalogue, 10 from the single file and 1 recovered make 21.
    EXPECT_EQ(tally.Written, 21u);
    EXPECT_EQ(tally.Recovered, 1u);
    // Three files were read: Inbox.dbx through the catalogue, the single file and the damaged
    // copy. The one failure is Gone.dbx.
    EXPECT_EQ(BatchNotice(tally),
              "21 messages written from 3 files. 1 could not be written or read.");
}

}  // namespace
}  // namespace dorvane
