/*
 * Tests the per-format pieces of export: mapping stored message states to Thunderbird status bits
 * and Maildir flags, building and parsing Maildir file names, turning Date headers into UTC
 * seconds, finding header fields, and naming formats. Each test runs a table of inputs through one
 * free function and compares the result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "export/export_format.h"
#include "export/header_fields.h"
#include "export/maildir_export.h"
#include "export/mbox_export.h"

namespace dorvane {
namespace {

// Each state of the store as the two mail-program formats keep it.
struct StateCase {
    // The raw state value, cast to signed before FromValue01 reads it.
    std::uint32_t Value01;
    std::uint16_t Thunderbird;
    const char* MaildirFlags;
};

TEST(MessageStateFormats, EachStateAsThunderbirdAndMaildirKeepIt) {
    // Traced from the rows: 0x80 gives 0x0001 and "S", 0x80000 adds 0x0002 and "R", 0x100000 adds
    // 0x1000 and "P", and 0x20 gives 0x0004 and "F". 0x08 sets only the Maildir "D". Combined,
    // this gives 0x1007 and the flags in alphabetical order, "DFPRS".
    const StateCase cases[] = {
        {0x00, 0x0000, ""},           // unread, nothing done
        {0x01 | 0x4000, 0x0000, ""},  // downloaded, with an attachment: no flag of either
        {0x80, 0x0001, "S"},
        {0x80 | 0x80000, 0x0003, "RS"},
        {0x80 | 0x100000, 0x1001, "PS"},
        {0x20, 0x0004, "F"},
        {0x08, 0x0000, "D"},
        {0x08 | 0x20 | 0x80 | 0x80000 | 0x100000, 0x1007, "DFPRS"},
    };
    for (const StateCase& c : cases) {
        const auto states = MessageStates::FromValue01(static_cast<std::int32_t>(c.Value01));
        EXPECT_EQ(ThunderbirdStatus(states), c.Thunderbird) << std::hex << c.Value01;
        EXPECT_EQ(MaildirFlags(states), c.MaildirFlags) << std::hex << c.Value01;
    }
}

TEST(MessageStateFormats, MaildirNamesCarryTimePlaceHashAndFlags) {
    const auto read = MessageStates::FromValue01(0x80);
    // The name is seconds, "." sequence, "_", the first 16 characters of the hash, ".dorvane", the
    // separator, then "2," and the flags.
    const std::string name =
        MaildirFileName(1105016700, 7, "0123456789abcdef0123456789abcdef", read);
    EXPECT_EQ(name,
              std::string("1105016700.7_0123456789abcdef.dorvane") + kMaildirInfoSeparator + "2,S");
    EXPECT_EQ(MaildirNameHash(name), "0123456789abcdef");
    // A name not in this form gives an empty hash rather than a wrong one.
    EXPECT_EQ(MaildirNameHash("1105016700.M1P2.otherhost:2,S"), "");
}

// All four dated values are the same instant once the offset is removed: 14:05 +0100 and 08:05
// -0500 are both 13:05 UTC. The parenthesised zone name is ignored.
TEST(HeaderFields, DatesWithTheirZonesAsUtcSeconds) {
    const struct {
        const char* Value;
        std::optional<std::int64_t> Seconds;
    } cases[] = {
        {"Thu, 6 Jan 2005 13:05:00 +0000", 1105016700},
        {"Thu, 6 Jan 2005 14:05:00 +0100", 1105016700},
        {"Thu, 6 Jan 2005 08:05:00 -0500 (EST)", 1105016700},
        {"6 Jan 2005 13:05:00 GMT", 1105016700},  // a zone by name counts as UTC
        {"no date at all", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MailDateSeconds(c.Value), c.Seconds) << c.Value;
}

// The field name matches regardless of case. The continuation's leading space is trimmed, but the
// tab joining "a" and "b" stays. The search ends at the blank line, so the body's Message-ID is
// never found.
TEST(HeaderFields, FirstFieldOfTheNameWithItsContinuationLines) {
    const std::string text =
        "message-id:\r\n <1@example.org>\r\nSubject: a\r\n\tb\r\n\r\nMessage-ID: <body>\r\n";
    EXPECT_EQ(HeaderValue(text, "Message-ID"), "<1@example.org>");
    EXPECT_EQ(HeaderValue(text, "Subject"), "a\tb");
    EXPECT_EQ(HeaderValue(text, "Date"), std::nullopt);  // not in the body either
}

TEST(ExportFormats, NamesAndWhichEncodeHeaders) {
    for (const ExportFormat format : {ExportFormat::Eml, ExportFormat::Mbox,
                                      ExportFormat::Thunderbird, ExportFormat::Maildir}) {
        // Each format's name must parse back to the same format.
        EXPECT_EQ(ParseExportFormat(ExportFormatName(format)), format);
    }
    EXPECT_EQ(ParseExportFormat("pst"), std::nullopt);
    EXPECT_TRUE(EncodesHeadersByDefault(ExportFormat::Thunderbird));
    EXPECT_TRUE(EncodesHeadersByDefault(ExportFormat::Maildir));
    EXPECT_FALSE(EncodesHeadersByDefault(ExportFormat::Eml));
    EXPECT_FALSE(EncodesHeadersByDefault(ExportFormat::Mbox));
}

}  // namespace
}  // namespace dorvane
