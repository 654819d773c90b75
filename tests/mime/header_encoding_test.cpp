/*
 * Tests HeaderEncoder::Encode, which rewrites the raw 8-bit header fields of a stored message as
 * 7-bit text and returns nothing when the header is already 7-bit. Each case is built from fixed
 * ASCII fields, the case's fields and an 8-bit body. It then checks three things: the encoded
 * header holds only ASCII, the ASCII fields and the body keep their bytes, and MailMessage reads
 * back the expected names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mime/header_encoding.h"
#include "mime/mail_message.h"

namespace dorvane::mime {
namespace {

// The Decoded fields follow MessageHeaders' order (From, To, Cc, Date, Subject), and a field left
// empty is not checked.
struct EncodingCase {
    const char* Name;
    std::string Stored;      // the header part as stored; the body "Body \xE4\r\n" follows
    MessageHeaders Decoded;  // what a reader decodes from the re-encoded text
};

// Cases cover unlabelled bytes read with the encoder's windows-1252, valid UTF-8 taking precedence
// over that set, a set named by Content-Type, a us-ascii label ignored for 8-bit bytes, a folded
// address list whose every address survives, and encoded words already present that are decoded
// only once.
const EncodingCase kCases[] = {
    {"UnlabelledBytesInTheFallbackCodePage",
     "From: J\xFCrgen M\xFCller <juergen@example.de>\r\nSubject: Gr\xFC\xDF"
     "e aus K\xF6ln\r\n",
     {"Jürgen Müller <juergen@example.de>", "", "", "", "Grüße aus Köln"}},
    {"ValidUtf8IsReadAsUtf8",
     "From: Zo\xC3\xAB <zoe@example.se>\r\nSubject: G\xC3\xB6teborg\r\n",
     {"Zoë <zoe@example.se>", "", "", "", "Göteborg"}},
    {"TheCharsetTheMessageNames",
     "From: \xE9\xD7\xC1\xCE <ivan@example.ru>\r\nSubject: \xF0\xD2\xC9\xD7\xC5\xD4\r\n"
     "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=koi8-r\r\n",
     {"Иван <ivan@example.ru>", "", "", "", "Привет"}},
    {"AnAsciiLabelOn8BitBytesIsWrong",
     "Subject: K\xF6ln\r\nContent-Type: text/plain; charset=us-ascii\r\n",
     {"", "", "", "", "Köln"}},
    {"EveryAddressOfAListKept",
     "To: Ren\xE9 <rene@example.fr>, plain@example.org,\r\n \"Bj\xF6rn\" <bjorn@example.se>\r\n",
     {"", "René <rene@example.fr>, plain@example.org, Björn <bjorn@example.se>", "", "", ""}},
    {"EncodedWordsAlreadyThereAreNotEncodedTwice",
     "Subject: =?iso-8859-1?q?Gr=FC=DFe?= aus K\xF6ln\r\n",
     {"", "", "", "", "Grüße aus Köln"}},
};

class HeaderEncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(HeaderEncodingTest, EncodesOnlyThe8BitFieldsAndReadsBackRight) {
    const EncodingCase& c = GetParam();
    const std::string ascii = "Date: Tue, 3 Feb 2004 10:11:12 +0100\r\nX-Mailer: Old\r\n";
    const std::string body = "Body \xE4\r\n";
    // The body carries the 8-bit byte \xE4, which the encoder must leave alone.
    const std::string stored = ascii + c.Stored + "\r\n" + body;
    HeaderEncoder encoder("windows-1252");
    const std::optional<std::string> encoded = encoder.Encode(stored);
    ASSERT_TRUE(encoded);
    // The head runs up to and including the blank line that ends it.
    const std::string head = encoded->substr(0, encoded->find("\r\n\r\n") + 4);
    EXPECT_TRUE(std::all_of(head.begin(), head.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x80;
    })) << head;
    // The ASCII fields keep their bytes and their place; the body is untouched.
    EXPECT_EQ(encoded->rfind(ascii, 0), 0u);
    EXPECT_EQ(encoded->substr(encoded->size() - body.size()), body);
    const platform::Charset latin("windows-1252");
    // windows-1252 is given as the fallback so that any 8-bit byte left raw would decode as well,
    // but the head check above already excludes that.
    const MessageHeaders read = MailMessage(*encoded, latin).Headers();
    if (!c.Decoded.From.empty()) {
        EXPECT_EQ(read.From, c.Decoded.From);
    }
    if (!c.Decoded.To.empty()) {
        EXPECT_EQ(read.To, c.Decoded.To);
    }
    if (!c.Decoded.Subject.empty()) {
        EXPECT_EQ(read.Subject, c.Decoded.Subject);
    }
}

// Each instance takes the case's Name as its test name.
INSTANTIATE_TEST_SUITE_P(Fields, HeaderEncodingTest, testing::ValuesIn(kCases),
                         [](const auto& each) { return std::string(each.param.Name); });

// Only the header decides: an 8-bit body alone does not trigger encoding, and an empty optional
// means there is nothing to rewrite.
TEST(HeaderEncoding, A7BitHeaderIsLeftAsItIsWhateverTheBody) {
    HeaderEncoder encoder("windows-1252");
    EXPECT_FALSE(
        encoder.Encode("Subject: Hello\r\n\r\nGr\xFC\xDF"
                       "e\r\n"));
}

}  // namespace
}  // namespace dorvane::mime
