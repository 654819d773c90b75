#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "export/store_export.h"
#include "platform/text_charset.h"

namespace dorvane::mime {

// Mail programs expect header fields in ASCII: raw 8-bit bytes, which old clients wrote
// with an option to "allow 8-bit characters in headers", show as replacement characters.
// This rewrites each header field of a message's header part that holds such bytes as
// RFC 2047 encoded words in UTF-8. The field's text is read as UTF-8 when its bytes are
// valid UTF-8, else in the charset the message's top-level Content-Type names, else in
// the fallback code page. Address fields (From, To, Cc, Reply-To, ...) are re-encoded as
// address lists, so that only display names are encoded and the addresses stay readable
// by any parser. Every other field, the order of the fields and the body stay byte for
// byte.
class HeaderEncoder {
  public:
    explicit HeaderEncoder(const std::string& fallbackCharset);
    ~HeaderEncoder();
    HeaderEncoder(const HeaderEncoder&) = delete;
    HeaderEncoder& operator=(const HeaderEncoder&) = delete;

    // The message's text with its 8-bit header fields re-encoded; nothing when it has none.
    // Line breaks of rewritten fields are CR LF.
    std::optional<std::string> Encode(std::string_view text);

  private:
    platform::Charset fallback_;
};

// What the user asked of the header fields of an export.
enum class HeaderChoice {
    FormatDefault,  // as the format does unless asked: see EncodesHeadersByDefault
    Raw,            // the bytes as they are
    Encode,         // 8-bit fields re-encoded, whatever the format
};

// Makes an export of settings.Format re-encode 8-bit header fields as above when choice
// says so, with fallbackCharset for text that names none.
void ApplyHeaderChoice(ExportSettings& settings, HeaderChoice choice,
                       const std::string& fallbackCharset);

}  // namespace dorvane::mime
