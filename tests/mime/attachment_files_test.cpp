/*
 * Tests how attachment names become file names. SafeFileName reduces a name to a single file name
 * inside the target directory. SafeFileNames keeps the names of one message distinct.
 * SaveAttachments writes the decoded parts into a directory without replacing files already there,
 * and returns the saved paths along with one failure text for each file it could not write.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../temp_dir.h"
#include "mime/attachment_files.h"

namespace dorvane::mime {
namespace {

// The index argument is 2, and nameless or dot-only names become "attachment 3", so the index is
// counted from 0 and shown from 1. Folders are dropped for "/" and "\" alike, leading dots and
// trailing dots or blanks are trimmed, reserved characters become "_", control characters are
// dropped, device names get a "_" prefix even with an extension, and non-ASCII letters stay.
TEST(SafeFileNameTest, NamesStayInsideTheDirectory) {
    const struct {
        std::string Name, Safe;
    } kCases[] = {
        {"photo.jpg", "photo.jpg"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Photos\\urlaub.jpg", "urlaub.jpg"},
        {"..", "attachment 3"},
        {"", "attachment 3"},
        {".hidden", "hidden"},
        {"trailing. . ", "trailing"},
        {"a<b>c:d\"e|f?g*h.txt", "a_b_c_d_e_f_g_h.txt"},
        {"bell\x07"
         "and\nnewline",
         "bellandnewline"},
        {"CON", "_CON"},
        {"lpt1.txt", "_lpt1.txt"},
        {"Grüße.txt", "Grüße.txt"},
    };
    // The case's name is printed with any failure, so the failing row can be found.
    for (const auto& c : kCases) EXPECT_EQ(SafeFileName(c.Name, 2), c.Safe) << c.Name;
}

// 150 copies of "ü" take 300 bytes. The result fits in 200 bytes yet ends in a whole "ü" followed
// by ".jpeg", so the cut falls in the stem and never inside a UTF-8 sequence.
TEST(SafeFileNameTest, LongNamesKeepTheirExtensionAndWholeCharacters) {
    std::string name;
    for (int i = 0; i < 150; ++i) name += "ü";  // 300 bytes
    const std::string safe = SafeFileName(name + ".jpeg", 0);
    EXPECT_LE(safe.size(), 200u);
    EXPECT_TRUE(safe.ends_with("ü.jpeg")) << safe;
}

// "a (2).txt" given as a name of its own must not make the second "a.txt" land on it.
TEST(SafeFileNameTest, NamesWithinOneMessageNeverRepeat) {
    // "dir/a.txt" reduces to "a.txt", which the first name already holds, and "a (2).txt" is
    // already taken, so it becomes "a (3).txt". The two empty names take their indices 3 and 4,
    // shown as 4 and 5.
    std::vector<Attachment> attachments(5);
    const char* names[] = {"a.txt", "a (2).txt", "dir/a.txt", "", ""};
    for (std::size_t i = 0; i < attachments.size(); ++i) attachments[i].FileName = names[i];
    EXPECT_EQ(SafeFileNames(attachments),
              (std::vector<std::string>{"a.txt", "a (2).txt", "a (3).txt", "attachment 4",
                                        "attachment 5"}));
}

// Reads the whole file as raw bytes for comparison.
std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The text/plain part is the body and is not saved. "../a.txt" reduces to "a.txt", the second
// "a.txt" becomes "a (2).txt", and "b.txt" collides with the file already there.
TEST(SaveAttachmentsTest, RepeatsAreNumberedAndNothingIsReplaced) {
    const std::string message =
        "Content-Type: multipart/mixed; boundary=x\r\n\r\n"
        "--x\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
        "--x\r\nContent-Disposition: attachment; filename=\"../a.txt\"\r\n\r\nfirst\r\n"
        "--x\r\nContent-Disposition: attachment; filename=\"a.txt\"\r\n\r\nsecond\r\n"
        "--x\r\nContent-Disposition: attachment; filename=\"b.txt\"\r\n\r\nthird\r\n"
        "--x--\r\n";
    testing::TempDir dir;
    // This file exists before saving, to show that an existing name gets a number rather than
    // being overwritten.
    std::ofstream(dir.File("b.txt")) << "there before";
    const platform::Charset charset(platform::kDefaultCharset);
    const SavedAttachments saved = SaveAttachments(MailMessage(message, charset), dir.Path());

    EXPECT_TRUE(saved.Failures.empty());
    ASSERT_EQ(saved.Paths.size(), 3u);
    EXPECT_EQ(saved.Paths[0], dir.File("a.txt"));
    EXPECT_EQ(saved.Paths[1], dir.File("a (2).txt"));
    EXPECT_EQ(saved.Paths[2], dir.File("b (2).txt"));
    EXPECT_EQ(Contents(dir.File("a.txt")), "first");
    EXPECT_EQ(Contents(dir.File("a (2).txt")), "second");
    EXPECT_EQ(Contents(dir.File("b.txt")), "there before");
    EXPECT_EQ(Contents(dir.File("b (2).txt")), "third");
    // No temporary file is left beside them, and nothing went outside.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 4);
}

// The target directory is never created, so SaveAttachments does not make it. The one attachment
// appears only in Failures, named by its full path.
TEST(SaveAttachmentsTest, AnUnwritableDirectoryIsAFailureNamingThePath) {
    testing::TempDir dir;
    const std::string missing = dir.File("missing");
    const std::string message =
        "Content-Type: multipart/mixed; boundary=x\r\n\r\n"
        "--x\r\nContent-Disposition: attachment; filename=a.txt\r\n\r\nbytes\r\n--x--\r\n";
    const platform::Charset charset(platform::kDefaultCharset);
    const SavedAttachments saved = SaveAttachments(MailMessage(message, charset), missing);
    EXPECT_TRUE(saved.Paths.empty());
    ASSERT_EQ(saved.Failures.size(), 1u);
    EXPECT_EQ(saved.Failures[0], missing + "/a.txt: cannot write the file");
}

}  // namespace
}  // namespace dorvane::mime
