/*
 * Table-driven tests of MailMessage, which parses stored message bytes with a charset chosen by
 * the user for unlabelled text. It exposes decoded headers, the plain text, the HTML, the
 * attachments with their decoded bytes, and warnings for damage. Further tests cover Content-ID on
 * inline parts and HtmlToText's conversion of markup to text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mime/html_text.h"
#include "mime/mail_message.h"

namespace dorvane::mime {
namespace {

// Bytes is compared with AttachmentBytes, and its length with the attachment's Size.
struct ExpectedAttachment {
    std::string FileName, MimeType, Bytes;
};

// The default member values let short cases leave out the trailing fields.
struct MessageCase {
    const char* Name;
    std::string Bytes;    // the stored text, CR LF line breaks as the store keeps them
    const char* Charset;  // the user's set, for what the message does not label
    MessageHeaders Headers;
    std::string Text = {};
    std::string Html = {};
    std::vector<ExpectedAttachment> Attachments = {};
    bool Warned = false;  // the result carries a warning about damage
    // Lets googletest print the case's name instead of its raw bytes.
    friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.Name; }
};

// Stored CR LF line breaks come back as "\n". A single-part body keeps its final newline, while
// the text of a part ends before the CR LF that precedes the next boundary. An HTML-only body also
// yields text through HtmlToText, keeping &nbsp; as U+00A0 and putting a blank line between
// blocks.
const MessageCase kMessages[] = {
    {"EncodedWordsInSeveralCharsets",
     "From: =?koi8-r?B?8NLJ18XU?= <ivan@example.ru>\r\n"
     "To: =?windows-1250?Q?Pawe=B3?= <pawel@example.pl>\r\n"
     "Cc: =?utf-8?q?Ren=C3=A9e?= <renee@example.fr>\r\n"
     "Date: Tue, 3 Feb 2004 10:11:12 +0100\r\n"
     "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?= aus =?UTF-8?B?S8O2bG4=?=\r\n"
     "\r\n"
     "Hallo\r\n",
     "windows-1252",
     {"Привет <ivan@example.ru>", "Paweł <pawel@example.pl>", "Renée <renee@example.fr>",
      "Tue, 3 Feb 2004 10:11:12 +0100", "Grüße aus Köln"},
     "Hallo\n"},
    {"Raw8BitHeadersAndBodyReadWithTheChosenSet",
     "From: J\xFCrgen M\xFCller <j@example.de>\r\n"
     "Subject: Gr\xFC\xDF"
     "e \x80 10\r\n"
     "\r\n"
     "Sch\xF6n \x93zitiert\x94\r\n",
     "windows-1252",
     {"Jürgen Müller <j@example.de>", "", "", "", "Grüße € 10"},
     "Schön “zitiert”\n"},
    {"Raw8BitHeadersInCyrillicWindows",
     "From: \xCF\xE5\xF2\xF0 <petr@example.ru>\r\nSubject: \xCF\xF0\xE8\xE2\xE5\xF2\r\n\r\n"
     "\xC4\xE0\r\n",
     "windows-1251",
     {"Петр <petr@example.ru>", "", "", "", "Привет"},
     "Да\n"},
    {"QuotedPrintableWithItsOwnCharset",
     "Subject: QP\r\nContent-Type: text/plain; charset=iso-8859-15\r\n"
     "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
     "Preis: 10 =A4 und ein sehr langer=\r\n Satz\r\n",
     "windows-1251",
     {"", "", "", "", "QP"},
     "Preis: 10 € und ein sehr langer Satz\n"},
    {"Base64BodyInUtf8",
     "Subject: b64\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"
     "Content-Transfer-Encoding: base64\r\n\r\nR3LDvMOfZQ0KWndlaXRlIFplaWxlDQo=\r\n",
     "windows-1252",
     {"", "", "", "", "b64"},
     "Grüße\nZweite Zeile\n"},
    {"UsAsciiLabelOn8BitTextFallsBackToTheChosenSet",
     "Content-Type: text/plain; charset=us-ascii\r\n\r\nCaf\xE9\r\n",
     "windows-1252",
     {},
     "Café\n"},
    {"AlternativeShowsPlainAndKeepsHtml",
     "Subject: alt\r\nMIME-Version: 1.0\r\n"
     "Content-Type: multipart/alternative; boundary=\"b1\"\r\n\r\n"
     "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nPlain words\r\n"
     "--b1\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Plain <b>words</b></p>\r\n"
     "--b1--\r\n",
     "windows-1252",
     {"", "", "", "", "alt"},
     "Plain words",
     "<p>Plain <b>words</b></p>"},
    {"HtmlOnlyBodyAlsoAsText",
     "Content-Type: text/html; charset=windows-1252\r\n\r\n"
     "<html><head><title>T</title><style>p{}</style></head><body>"
     "<p>Erste&nbsp;Zeile &amp; mehr</p><div>Zweite\r\n  Zeile&#8364;</div>"
     "<script>alert(1)</script></body></html>\r\n",
     "windows-1252",
     {},
     "Erste\xC2\xA0Zeile & mehr\n\nZweite Zeile€\n",
     "<html><head><title>T</title><style>p{}</style></head><body>"
     "<p>Erste&nbsp;Zeile &amp; mehr</p><div>Zweite\n  Zeile&#8364;</div>"
     "<script>alert(1)</script></body></html>\n"},
    {"NestedMultipartWithAttachments",
     "Subject: Fotos\r\nMIME-Version: 1.0\r\n"
     "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
     "This is a multi-part message in MIME format.\r\n\r\n"
     "--outer\r\nContent-Type: multipart/alternative; boundary=\"inner\"\r\n\r\n"
     "--inner\r\nContent-Type: text/plain\r\n\r\nSiehe Anhang.\r\n"
     "--inner\r\nContent-Type: text/html\r\n\r\n<p>Siehe Anhang.</p>\r\n"
     "--inner--\r\n\r\n"
     "--outer\r\nContent-Type: image/png; name=\"bild.png\"\r\n"
     "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment\r\n\r\n"
     "AAUKDxQZHiMoLTI3PEFGS1BVWl9kaW5zeH2Ch4yRlpugpaqvtLm+w8jN0tfc4ebr8PX6/w==\r\n"
     "--outer\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
     "Content-Disposition: attachment;\r\n"
     " filename=\"=?UTF-8?B?w5xiZXJzaWNodCAyMDA0LnBkZg==?=\"\r\n\r\n"
     "JVBERi0xLjQgdGlueQ==\r\n"
     "--outer\r\nContent-Type: text/plain; name=\"notiz.txt\"\r\n\r\nzweiter Text\r\n"
     "--outer--\r\n",
     "windows-1252",
     {"", "", "", "", "Fotos"},
     "Siehe Anhang.",
     "<p>Siehe Anhang.</p>",
     {{"bild.png", "image/png",
       std::string("\x00\x05\x0A\x0F\x14\x19\x1E\x23\x28\x2D\x32\x37\x3C\x41\x46\x4B\x50\x55"
                   "\x5A\x5F\x64\x69\x6E\x73\x78\x7D\x82\x87\x8C\x91\x96\x9B\xA0\xA5\xAA\xAF"
                   "\xB4\xB9\xBE\xC3\xC8\xCD\xD2\xD7\xDC\xE1\xE6\xEB\xF0\xF5\xFA\xFF",
                   52)},
      {"Übersicht 2004.pdf", "application/pdf", "%PDF-1.4 tiny"},
      // A second text outside the alternative is no rendering of the body: kept, not lost.
      {"notiz.txt", "text/plain", "zweiter Text"}}},
    {"Rfc2231FileNamesWholeAndInPieces",
     "Content-Type: multipart/mixed; boundary=x\r\n\r\n"
     "--x\r\nContent-Type: text/plain\r\n\r\nText\r\n"
     "--x\r\nContent-Type: application/octet-stream\r\n"
     "Content-Disposition: attachment; filename*=UTF-8''Gr%C3%BC%C3%9Fe%20aus%20K%C3%B6ln.txt\r\n"
     "\r\neins\r\n"
     "--x\r\nContent-Type: application/octet-stream\r\n"
     "Content-Disposition: attachment; filename*0*=iso-8859-1''Stra%DFe;\r\n"
     " filename*1=\"nplan.gif\"\r\n\r\nzwei\r\n"
     "--x--\r\n",
     "windows-1252",
     {},
     "Text",
     "",
     {{"Grüße aus Köln.txt", "application/octet-stream", "eins"},
      {"Straßenplan.gif", "application/octet-stream", "zwei"}}},
    {"TruncatedPartKeepsWhatArrived",
     "Subject: cut\r\nContent-Type: multipart/mixed; boundary=\"cut\"\r\n\r\n"
     "--cut\r\nContent-Type: text/plain\r\n\r\nBefore the cut\r\n"
     "--cut\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
     "Content-Transfer-Encoding: base64\r\n\r\nMDEyMzQ1Njc4OTAxMjM0NTY3ODkw",
     "windows-1252",
     {"", "", "", "", "cut"},
     "Before the cut",
     "",
     {{"data.bin", "application/octet-stream", "012345678901234567890"}},
     true},
    {"RecoveredTextWithBlanksForNuls",
     // ReadRecoveredText turns the NUL bytes of damaged blocks into blanks: inside base64
     // they are skipped, after the last part they are no part.
     "From: a@example.com\r\nSubject: saved\r\n"
     "Content-Type: multipart/mixed; boundary=\"r\"\r\n\r\n"
     "--r\r\nContent-Type: text/plain\r\n\r\nStill here\r\n"
     "--r\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\n"
     "Content-Transfer-Encoding: base64\r\n\r\nMDEy        MzQ1\r\n"
     "--r--\r\n                                ",
     "windows-1252",
     {"a@example.com", "", "", "", "saved"},
     "Still here",
     "",
     {{"a.bin", "application/octet-stream", "012345"}}},
    {"NoHeadersAtAllIsShownAsText",
     "just some words\r\nand \xE9 more\r\n",
     "windows-1252",
     {},
     "just some words\nand é more\n",
     "",
     {},
     true},
};

// Nested multipart takes Text and Html from the inner alternative. A text part outside it becomes
// an attachment. A part cut off without its closing boundary keeps its decoded bytes and warns.
// Blanks inside base64 are skipped, and blanks after the closing boundary make no part and raise
// no warning. Bytes without any header are shown whole as text, with a warning.
class MailMessageTest : public ::testing::TestWithParam<MessageCase> {};

// Compares every decoded header field, both bodies, each attachment in order, and whether any
// warning was made.
TEST_P(MailMessageTest, DecodesHeadersBodyAndAttachments) {
    const MessageCase& c = GetParam();
    const platform::Charset charset(c.Charset);
    const MailMessage message(c.Bytes, charset);
    EXPECT_EQ(message.Headers().From, c.Headers.From);
    EXPECT_EQ(message.Headers().To, c.Headers.To);
    EXPECT_EQ(message.Headers().Cc, c.Headers.Cc);
    EXPECT_EQ(message.Headers().Date, c.Headers.Date);
    EXPECT_EQ(message.Headers().Subject, c.Headers.Subject);
    EXPECT_EQ(message.Text(), c.Text);
    EXPECT_EQ(message.Html(), c.Html);
    // The count is asserted first so that the loop's indices are valid for both vectors.
    ASSERT_EQ(message.Attachments().size(), c.Attachments.size());
    for (std::size_t i = 0; i < c.Attachments.size(); ++i) {
        EXPECT_EQ(message.Attachments()[i].FileName, c.Attachments[i].FileName) << i;
        EXPECT_EQ(message.Attachments()[i].MimeType, c.Attachments[i].MimeType) << i;
        // Size is expected to equal the decoded length, not the length of the base64 text.
        EXPECT_EQ(message.Attachments()[i].Size, c.Attachments[i].Bytes.size()) << i;
        EXPECT_EQ(message.AttachmentBytes(i), c.Attachments[i].Bytes) << i;
    }
    // Only the presence of warnings is compared; on a mismatch the first warning is printed.
    EXPECT_EQ(!message.Warnings().empty(), c.Warned)
        << (message.Warnings().empty() ? "" : message.Warnings().front());
}

// Each instance takes the case's Name as its test name.
INSTANTIATE_TEST_SUITE_P(Messages, MailMessageTest, ::testing::ValuesIn(kMessages),
                         [](const auto& row) { return std::string(row.param.Name); });

// The reader shows an inline picture where the HTML names it: the part keeps its id.
TEST(MailMessageTest, InlinePartsKeepTheirContentId) {
    // In multipart/related the HTML part is the body, and the picture becomes an attachment whose
    // ContentId drops the angle brackets, matching the "cid:" reference.
    const std::string bytes =
        "Content-Type: multipart/related; boundary=b\r\n\r\n"
        "--b\r\nContent-Type: text/html\r\n\r\n<img src=\"cid:logo@x\">\r\n"
        "--b\r\nContent-Type: image/png\r\nContent-ID: <logo@x>\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nUE5H\r\n--b--\r\n";
    const platform::Charset charset(platform::kDefaultCharset);
    const MailMessage message(bytes, charset);
    ASSERT_EQ(message.Attachments().size(), 1u);
    EXPECT_EQ(message.Attachments()[0].ContentId, "logo@x");
    EXPECT_EQ(message.AttachmentBytes(0), "PNG");
}

// Cases show that br ends a line, that empty paragraphs collapse to at most one blank line, and
// that comments are dropped. Known entities decode, while unknown entities and a bare "&" stay.
// Script content is dropped even when it contains "<" and the tag is in capitals. An unclosed tag
// is dropped, and out-of-range or surrogate code points become U+FFFD. The output ends in a
// newline.
TEST(HtmlToTextTest, KeepsTextDropsMarkup) {
    const struct {
        std::string Html, Text;
    } kCases[] = {
        {"a<br>b<br/>c", "a\nb\nc\n"},
        {"<p>x</p><p></p><p></p><p>y</p>", "x\n\ny\n"},
        {"<!-- <p>hidden</p> -->shown", "shown\n"},
        {"1 &lt; 2 &#x3C; 3 &unknown; & so", "1 < 2 < 3 &unknown; & so\n"},
        {"<SCRIPT type=x>if (a < b) {}</SCRIPT>after", "after\n"},
        {"unclosed <b", "unclosed\n"},
        {"&#0;&#xD800;&#99999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\n"},
    };
    for (const auto& c : kCases) EXPECT_EQ(HtmlToText(c.Html), c.Text) << c.Html;
}

}  // namespace
}  // namespace dorvane::mime
