#include <gtest/gtest.h>

#include "platform/platform_error.h"
#include "platform/text_charset.h"

namespace dorvane::platform {
namespace {

TEST(CharsetTest, DecodesAndEncodesTheOfferedSets) {
    const struct {
        const char* Name;
        std::string Bytes, Text;
    } kCases[] = {
        {"windows-1252", "J\xFCrgen \x80 \x93q\x94", "Jürgen € “q”"},
        {"windows-1250", "Pawe\xB3", "Paweł"},
        {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"shift_jis", "\x93\xFA\x96\x7B", "日本"},
        {"gbk", "\xD6\xD0\xCE\xC4", "中文"},
        {"big5", "\xA4\xA4\xA4\xE5", "中文"},
        {"euc-kr", "\xC7\xD1\xB1\xDB", "한글"},
        {"windows-874", "\xA1", "ก"},
        {"windows-1252", "plain ascii", "plain ascii"},
    };
    for (const auto& c : kCases) {
        const Charset charset(c.Name);
        EXPECT_EQ(charset.ToUtf8(c.Bytes), c.Text) << c.Name;
        EXPECT_EQ(charset.FromUtf8(c.Text), c.Bytes) << c.Name;
    }
}

// A name the converter does not know would leave a menu item that fails when chosen.
TEST(CharsetTest, EveryOfferedSetCanBeMadeAndTheDefaultIsOffered) {
    bool defaultOffered = false;
    for (const std::string_view name : OfferedCharsets()) {
        EXPECT_NO_THROW(Charset{std::string(name)}) << name;
        defaultOffered = defaultOffered || name == kDefaultCharset;
    }
    EXPECT_TRUE(defaultOffered);
}

TEST(CharsetTest, UndefinedBytesShowAsReplacementAndUnencodableTextIsRefused) {
    const Charset western("windows-1252");
#ifndef _WIN32
    // Windows gives the bytes its code pages leave undefined as the C1 controls instead,
    // as its own programs show them.
    EXPECT_EQ(western.ToUtf8("a\x81z"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(Charset("shift_jis").ToUtf8("x\x93"), "x\xEF\xBF\xBD");  // cut in the middle
#endif
    EXPECT_EQ(western.FromUtf8("Привет"), std::nullopt);
    EXPECT_EQ(western.FromUtf8("\xC3"), std::nullopt);  // not UTF-8
    // No look-alike stands in for a letter the set lacks ("u" for "ü").
    EXPECT_EQ(Charset("windows-1251").FromUtf8("\xC3\xBC"), std::nullopt);
}

TEST(CharsetTest, ValidUtf8ReplacesEverySequenceThatIsNotWellFormed) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const struct {
        std::string Text, Valid;
    } kCases[] = {
        {"plain", "plain"},
        {"Grüße €𝄞", "Grüße €𝄞"},
        {"a\x80z", "a" + r + "z"},            // a stray continuation byte
        {"\xC3", r},                          // cut at the end
        {"\xC0\xAF", r + r},                  // an overlong "/"
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
        {"\xF5\xAF\x8D\x9A", r + r + r + r},  // what iconv let through
    };
    for (const auto& c : kCases) EXPECT_EQ(ValidUtf8(c.Text), c.Valid) << c.Text;
}

TEST(CharsetTest, AnUnknownNameIsAnErrorNamingIt) {
    try {
        Charset("klingon-1");
        FAIL();
    } catch (const UserError& error) {
        EXPECT_STREQ(error.what(), "Unknown character set klingon-1");
    }
}

}  // namespace
}  // namespace dorvane::platform
