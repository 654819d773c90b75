#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_charset.h"

namespace dorvane::mime {

// A part of a message that is not its body: a file, a picture, an attached message.
struct Attachment {
    std::string FileName;    // decoded to UTF-8 (RFC 2047 and RFC 2231); empty when none is given
    std::string MimeType;    // "image/jpeg", lower case
    std::uint64_t Size = 0;  // bytes once the transfer encoding is undone
    // The part's Content-ID without its angle brackets, as an HTML body names the part
    // ("cid:ID") to show it in place; empty when it has none.
    std::string ContentId;
};

// The header fields a reader shows, decoded to UTF-8; empty when the message has none.
struct MessageHeaders {
    std::string From, To, Cc, Date, Subject;
};

// One message's stored text read as MIME, for reading: decoded header fields, the best
// body and the attachments. Damaged MIME is normal input here and never an error: what the
// parser cannot make sense of is shown as raw text, and what it worked around is listed in
// Warnings() beside the result.
class MailMessage {
  public:
    // Reads bytes, the message's stored text (as ReadMessageText or ReadRecoveredText give
    // it). charset decodes what the message does not label: 8-bit header bytes and text
    // parts without a charset parameter.
    MailMessage(std::string_view bytes, const platform::Charset& charset);
    ~MailMessage();
    MailMessage(MailMessage&&) noexcept;
    MailMessage& operator=(MailMessage&&) noexcept;

    const MessageHeaders& Headers() const;

    // The body as text, line breaks as LF: the text/plain part when there is one, else the
    // HTML part turned into text, else the raw message when its MIME cannot be read.
    const std::string& Text() const;
    // The HTML part when the message has one; empty otherwise.
    const std::string& Html() const;

    const std::vector<Attachment>& Attachments() const;
    // The decoded bytes of Attachments()[index].
    std::string AttachmentBytes(std::size_t index) const;

    // What was worked around: "offset 812: the message is truncated", ...
    const std::vector<std::string>& Warnings() const;

  private:
    struct Parsed;
    std::unique_ptr<Parsed> parsed_;
};

}  // namespace dorvane::mime
