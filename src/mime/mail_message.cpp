/*
 * Parses one message's bytes with GMime into its main headers, a plain-text body, an HTML body,
 * attachments and readable parser warnings. The constructor sets parser options, builds the
 * GMimeMessage, copies five headers through OneLine, then walks the MIME tree with Parsed::Visit,
 * which takes the first plain and first HTML part as bodies and records other leaves as
 * attachments. Everything lives in a heap-allocated Parsed that also keeps the GMimeMessage alive,
 * so AttachmentBytes can decode a part later, by index.
 */
#include "mime/mail_message.h"

#include <gmime/gmime.h>

#include <mutex>
#include <utility>

#include "export/message_export.h"
#include "mime/gmime_setup.h"
#include "mime/html_text.h"
#include "platform/platform_error.h"

namespace dorvane::mime {

namespace {

// A header value on one line: folded headers keep their blanks, not their line breaks.
// GMime passes on the bytes of an encoded word whose charset it cannot convert: those
// are made valid UTF-8 here, so every caller can count on it.
std::string OneLine(const char* value) {
    std::string line;
    if (value == nullptr) return line;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c == '\r' || *c == '\n') continue;
        // Drops CR and LF and turns tabs into blanks: a folded value "a\r\n\tb" becomes "a b".
        line += *c == '\t' ? ' ' : *c;
    }
    return platform::ValidUtf8(line);
}

// ASCII-only lowering, so MIME tokens compare the same under any locale.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The decoded bytes of a leaf part's content.
std::string DecodedContent(GMimeObject* object) {
    // A memory stream gathers the output; a message part writes its whole inner message, headers
    // included, while a leaf part writes its content through its data wrapper. Any other object
    // yields an empty string.
    Ref<GMimeStream> stream(g_mime_stream_mem_new());
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner != nullptr)
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream.get());
    } else if (GMIME_IS_PART(object)) {
        GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
        if (content != nullptr) g_mime_data_wrapper_write_to_stream(content, stream.get());
    }
    // The byte array belongs to the stream, so it is copied into the returned string before the
    // Ref releases the stream.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// The decoded size of a leaf part, counted without keeping the bytes.
std::uint64_t DecodedSize(GMimeObject* object) {
    // Same branches as DecodedContent but into a null stream, which only counts bytes; so an
    // attachment's Size equals the length AttachmentBytes returns for it.
    Ref<GMimeStream> counter(g_mime_stream_null_new());
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner != nullptr)
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, counter.get());
    } else if (GMIME_IS_PART(object)) {
        GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
        if (content != nullptr) g_mime_data_wrapper_write_to_stream(content, counter.get());
    }
    return GMIME_STREAM_NULL(counter.get())->written;
}

// Text for the parser problems worth telling the user; nullptr means the code is ignored.
const char* WarningText(GMimeParserWarning code) {
    switch (code) {
        case GMIME_WARN_MALFORMED_MULTIPART:
            return "a multipart holds no parts";
        case GMIME_WARN_TRUNCATED_MESSAGE:
            return "the message is truncated";
        case GMIME_WARN_MALFORMED_MESSAGE:
            return "the message is malformed";
        case GMIME_CRIT_INVALID_HEADER_NAME:
            return "a header line has an invalid name";
        case GMIME_CRIT_CONFLICTING_HEADER:
            return "a header is given twice with different values";
        case GMIME_CRIT_CONFLICTING_PARAMETER:
            return "a header parameter is given twice with different values";
        case GMIME_CRIT_MULTIPART_WITHOUT_BOUNDARY:
            return "a multipart has no boundary, read as one part";
        case GMIME_CRIT_NESTING_OVERFLOW:
            return "parts nest too deep, the deeper ones are read as text";
        case GMIME_WARN_PART_WITHOUT_CONTENT:
            return "a part ends before its content";
        case GMIME_CRIT_PART_WITHOUT_HEADERS_OR_CONTENT:
            return "a part has neither headers nor content";
        default:
            // Duplicated headers, 8-bit header bytes and the like: everyday mail, and
            // decoded as well as they can be.
            return nullptr;
    }
}

// Warning callback registered at construction; warnings is the Parsed::Warnings vector, and each
// kept problem becomes a line such as "offset 512: the message is truncated".
void CollectWarning(gint64 offset, GMimeParserWarning code, const gchar* /*item*/,
                    gpointer warnings) {
    const char* text = WarningText(code);
    if (text == nullptr) return;
    static_cast<std::vector<std::string>*>(warnings)->push_back("offset " + std::to_string(offset) +
                                                                ": " + text);
}

}  // namespace

namespace {

// The parser's options, which the message's headers may still consult when they decode
// their values: kept for as long as the message.
class ParserOptions {
  public:
    ParserOptions() : options_(g_mime_parser_options_new()) {}
    ~ParserOptions() { g_mime_parser_options_free(options_); }
    ParserOptions(const ParserOptions&) = delete;
    ParserOptions& operator=(const ParserOptions&) = delete;
    GMimeParserOptions* get() const { return options_; }

  private:
    GMimeParserOptions* options_;
};

}  // namespace

// Everything the constructor produces, kept on the heap behind parsed_ so its address survives
// moves of the MailMessage.
struct MailMessage::Parsed {
    MessageHeaders Headers;
    std::string Text, Html;
    std::vector<Attachment> Attachments;
    std::vector<std::string> Warnings;
    // The parts listed in Attachments, owned by Message.
    std::vector<GMimeObject*> AttachmentParts;
    ParserOptions Options;  // before Message, so that it goes after it
    Ref<GMimeMessage> Message;

    const platform::Charset* Charset = nullptr;  // the caller's, while the constructor runs
    // Set once the first plain or HTML body is taken; later text parts of that type become
    // attachments or, inside an alternative, are dropped.
    bool HavePlain = false, HaveHtml = false;

    // A text part's content as UTF-8, from the charset it names, else from the user's.
    std::string TextOf(GMimeObject* part) {
        const std::string content = DecodedContent(part);
        // The label check below lowers it first, so "US-ASCII" is also treated as no label.
        const char* label = g_mime_object_get_content_type_parameter(part, "charset");
        // "us-ascii" on 8-bit text is what a client wrote that never asked: as unlabelled.
        if (label != nullptr && LowerAscii(label) != "us-ascii") {
            try {
                // g_mime_charset_iconv_name maps the label to a name iconv knows; a Charset that
                // cannot be built throws UserError, handled below.
                const platform::Charset named(g_mime_charset_iconv_name(label));
                return WithLf(named.ToUtf8(content));
            } catch (const platform::UserError&) {
                // An unknown label is reported for this part and the text falls through to the
                // caller's charset.
                Warnings.push_back("unknown character set " + std::string(label) + ", read as " +
                                   Charset->Name());
            }
        }
        return WithLf(Charset->ToUtf8(content));
    }

    void AddAttachment(GMimeObject* part) {
        // Fields left unset stay empty: a leaf part with no file name keeps an empty FileName,
        // which SafeFileName later turns into "attachment N".
        Attachment attachment;
        if (GMIME_IS_PART(part)) {
            const char* name = g_mime_part_get_filename(GMIME_PART(part));
            if (name != nullptr) attachment.FileName = OneLine(name);
        }
        // A message part never passes the GMIME_IS_PART check above, so every attached message is
        // named "message.eml".
        if (attachment.FileName.empty() && GMIME_IS_MESSAGE_PART(part)) {
            attachment.FileName = "message.eml";
        }
        GMimeContentType* type = g_mime_object_get_content_type(part);
        if (type != nullptr) {
            char* mimeType = g_mime_content_type_get_mime_type(type);
            attachment.MimeType = LowerAscii(mimeType);
            g_free(mimeType);
        }
        attachment.Size = DecodedSize(part);
        if (const char* id = g_mime_object_get_content_id(part)) attachment.ContentId = OneLine(id);
        Attachments.push_back(std::move(attachment));
        // Pushed together with the Attachment, so index i of both vectors names the same part for
        // AttachmentBytes.
        AttachmentParts.push_back(part);
    }

    // Sorts a part into body and attachments. Inside multipart/alternative the other
    // renderings of the body are no attachments; anywhere else a second text is one, so
    // nothing the message holds goes unseen.
    void Visit(GMimeObject* object, bool inAlternative) {
        // Multiparts are only containers: each child is visited, and once inside
        // multipart/alternative every deeper part stays inAlternative.
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const bool alternative = g_mime_content_type_is_type(
                g_mime_object_get_content_type(object), "multipart", "alternative");
            const int count = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < count; ++i) {
                Visit(g_mime_multipart_get_part(multipart, i), inAlternative || alternative);
            }
            return;
        }
        if (!GMIME_IS_PART(object) && !GMIME_IS_MESSAGE_PART(object)) return;
        GMimeContentType* type = g_mime_object_get_content_type(object);
        const bool plain = type != nullptr && g_mime_content_type_is_type(type, "text", "plain");
        const bool html = type != nullptr && g_mime_content_type_is_type(type, "text", "html");
        const char* disposition = g_mime_object_get_disposition(object);
        // Any disposition other than attachment, including inline or none, leaves a text part
        // eligible as a body.
        const bool attached = disposition != nullptr && LowerAscii(disposition) == "attachment";
        // Example: multipart/mixed holding text/plain, text/plain and image/png gives Text from
        // the first part and two attachments; multipart/alternative holding text/plain and
        // text/html gives Text and Html and no attachments.
        if (GMIME_IS_PART(object) && !attached && (plain || html)) {
            if (plain && !HavePlain) {
                Text = TextOf(object);
                HavePlain = true;
                return;
            }
            if (html && !HaveHtml) {
                Html = TextOf(object);
                HaveHtml = true;
                return;
            }
            // A further rendering inside an alternative repeats the body, so it is neither body
            // nor attachment.
            if (inAlternative) return;
        }
        AddAttachment(object);
    }
};

MailMessage::MailMessage(std::string_view bytes, const platform::Charset& charset)
    : parsed_(new Parsed) {
    InitializeGMime();
    Parsed& parsed = *parsed_;
    // TextOf needs the caller's charset only while this constructor runs; it is cleared at the end
    // so no pointer to it outlives the call.
    parsed.Charset = &charset;

    GMimeParserOptions* options = parsed.Options.get();
    // Unlabelled 8-bit header bytes: UTF-8 when they are valid UTF-8, else the user's set.
    const char* fallback[] = {"utf-8", charset.Name().c_str(), nullptr};
    // Null-terminated list as GMime expects; UTF-8 is tried before the user's set.
    g_mime_parser_options_set_fallback_charsets(options, fallback);
    // Loose mode for encoded words, parameters and addresses, so values that bend the RFCs are
    // still decoded.
    g_mime_parser_options_set_rfc2047_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_parameter_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_address_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    // The pointer into Parsed stays valid for the message's lifetime because Parsed is on the
    // heap, even when headers decode later.
    g_mime_parser_options_set_warning_callback(options, CollectWarning, &parsed.Warnings);

    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    parsed.Message = Ref<GMimeMessage>(g_mime_parser_construct_message(parser.get(), options));

    GMimeMessage* message = parsed.Message.get();
    // Without a message the whole input, headers and all, becomes Text through the user's charset;
    // Html and attachments stay empty.
    if (message == nullptr) {
        parsed.Warnings.push_back("the message cannot be read as MIME: shown as raw text");
        parsed.Text = WithLf(charset.ToUtf8(bytes));
        return;
    }
    GMimeObject* top = GMIME_OBJECT(message);
    // A missing header gives an empty string, since OneLine returns empty for nullptr.
    parsed.Headers.From = OneLine(g_mime_object_get_header(top, "From"));
    parsed.Headers.To = OneLine(g_mime_object_get_header(top, "To"));
    parsed.Headers.Cc = OneLine(g_mime_object_get_header(top, "Cc"));
    parsed.Headers.Date = OneLine(g_mime_object_get_header(top, "Date"));
    parsed.Headers.Subject = OneLine(g_mime_object_get_header(top, "Subject"));

    GMimeObject* body = g_mime_message_get_mime_part(message);
    if (body != nullptr) parsed.Visit(body, false);
    // An HTML-only message still gets a terminal-readable Text; Html keeps the markup.
    if (!parsed.HavePlain && parsed.HaveHtml) parsed.Text = HtmlToText(parsed.Html);
    parsed.Charset = nullptr;
}

MailMessage::~MailMessage() = default;
MailMessage::MailMessage(MailMessage&&) noexcept = default;
MailMessage& MailMessage::operator=(MailMessage&&) noexcept = default;

// Accessors return references into Parsed, valid as long as the MailMessage that owns it.
const MessageHeaders& MailMessage::Headers() const {
    return parsed_->Headers;
}
const std::string& MailMessage::Text() const {
    return parsed_->Text;
}
const std::string& MailMessage::Html() const {
    return parsed_->Html;
}
const std::vector<Attachment>& MailMessage::Attachments() const {
    return parsed_->Attachments;
}
const std::vector<std::string>& MailMessage::Warnings() const {
    return parsed_->Warnings;
}

// Decodes the part again on each call; index follows Attachments(), and at() throws
// std::out_of_range past the end.
std::string MailMessage::AttachmentBytes(std::size_t index) const {
    return DecodedContent(parsed_->AttachmentParts.at(index));
}

}  // namespace dorvane::mime
