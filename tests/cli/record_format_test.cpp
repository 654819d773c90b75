/*
 * Checks the command line's record writers: how JSON strings escape bytes, that message and folder
 * JSON lines list every field in a fixed order, how table rows separate columns with tabs, and how
 * an optional charset turns 8-bit names into UTF-8 before any escaping.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/record_format.h"

namespace dorvane {
namespace {

TEST(RecordFormat, JsonStringsMapEveryByteToTheCodePointOfItsValue) {
    std::string out;
    AppendJsonString(out, std::string("a\"b\\c\r\n\x01\x7F\x80\xE9\xFF", 12));
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\u000d\\u000a\\u0001\x7F\xC2\x80\xC3\xA9\xC3\xBF\"");
}

TEST(RecordFormat, MessageJsonHasEveryFieldInRecordOrder) {
    Toe5_MessageInfo message;
    message.Value80 = -1;
    // All-ones ticks come out as 18446744073709551615, so ReceivedTime is written as an unsigned
    // 64-bit count, while Value80 shows -1 as signed.
    message.ReceivedTime = FileTime::FromTicks(0xFFFFFFFFFFFFFFFFULL);
    message.Subject = "Hi";
    message.DataOffset = 1234;
    std::ostringstream out;
    WriteJsonLine(out, message);
    EXPECT_EQ(out.str(),
              "{\"Value80\":-1,\"Value01\":0,\"Text1B\":\"\",\"Text1A\":\"\",\"Text07\":\"\","
              "\"Time02\":0,\"ReceivedTime\":18446744073709551615,\"Subject\":\"Hi\","
              "\"FromName\":\"\",\"Text09\":\"\",\"ToName\":\"\",\"ReplyTo\":\"\",\"Text0A\":\"\","
              "\"Text0B\":\"\",\"MsgSize\":0,\"DataOffset\":1234,\"RecordOffset\":0}\n");
}

TEST(RecordFormat, FolderJsonAndTable) {
    const Toe5_FolderInfo folder{"In\tbox", 7, 1, "Inbox.dbx"};
    std::ostringstream json;
    WriteJsonLine(json, folder);
    EXPECT_EQ(json.str(),
              "{\"FolderName\":\"In\\u0009box\",\"FolderId\":7,\"ParentId\":1,"
              "\"FileName\":\"Inbox.dbx\"}\n");
    std::ostringstream table;
    WriteTableRow(table, folder);
    EXPECT_EQ(table.str(), "7\t1\tIn box\tInbox.dbx\n");
}

TEST(RecordFormat, DecodedTextsAreUtf8AndStillEscaped) {
    // "\x80" is the euro sign in windows-1252 and U+0080 in the byte-for-byte form: the
    // two must not be mixed up, and decoded text keeps its quotes and controls escaped.
    const Toe5_FolderInfo folder{"\"\x80\"\t\x01", 7, 1, "\xE9.dbx"};
    const platform::Charset western("windows-1252");
    std::ostringstream json;
    WriteJsonLine(json, folder, &western);
    EXPECT_EQ(json.str(),
              "{\"FolderName\":\"\\\"€\\\"\\u0009\\u0001\",\"FolderId\":7,\"ParentId\":1,"
              "\"FileName\":\"é.dbx\"}\n");
    std::ostringstream table;
    WriteTableRow(table, folder, &western);
    // In the row only the tab became a space; the 0x01 control stays raw, and the 8-bit bytes come
    // out as windows-1252 text.
    EXPECT_EQ(table.str(), "7\t1\t\"€\" \x01\té.dbx\n");
    Toe5_MessageInfo message;
    message.FromName = "J\xFCrgen\r\n";
    message.Subject = "\x93q\x94";
    std::ostringstream row;
    WriteTableRow(row, message, &western);
    // The CR and LF in FromName each became a space, and 0x93 and 0x94 became curly quotes.
    EXPECT_TRUE(row.str().starts_with("Jürgen  \t\t\t“q”\t")) << row.str();
}

}  // namespace
}  // namespace dorvane
