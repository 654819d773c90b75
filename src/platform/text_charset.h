#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dorvane::platform {

// One of the 8-bit character sets in which the mail client wrote a store's texts and the
// mail it kept ("windows-1252", "shift_jis", "gbk", ...). The store records no code page:
// its texts are in the code page of the machine that wrote it, so the user names it.
// Conversions go through the system's converter (iconv, or the Windows code pages).
// Every set offered is ASCII-compatible, so ASCII texts pass through without conversion.
class Charset {
  public:
    // Throws UserError "Unknown character set NAME" when the system cannot convert it.
    explicit Charset(const std::string& name);
    ~Charset();
    Charset(const Charset&) = delete;
    Charset& operator=(const Charset&) = delete;

    const std::string& Name() const { return name_; }

    // The bytes as UTF-8; a byte sequence the set does not define becomes U+FFFD, so the
    // text keeps its length in characters and shows where it was damaged.
    std::string ToUtf8(std::string_view bytes) const;

    // UTF-8 text in this set; none when a character has no code in it (or the text is not
    // UTF-8), since a stand-in character would match bytes the user did not type.
    std::optional<std::string> FromUtf8(std::string_view text) const;

  private:
    struct Converters;
    std::string name_;
    std::unique_ptr<Converters> converters_;
};

// The set a store's texts are read in when the user names none: Western European Windows,
// the code page of most machines that wrote these stores.
inline constexpr const char* kDefaultCharset = "windows-1252";

// The sets a user is offered to choose from: the ANSI code pages of Windows, under which
// the mail client wrote its stores, as both iconv and the Windows code pages name them.
std::span<const std::string_view> OfferedCharsets();

// True when every byte is 7-bit ASCII.
bool IsAscii(std::string_view bytes);

// text with each byte sequence that is not well-formed UTF-8 (a stray byte, a cut or
// overlong code, a surrogate, a code above U+10FFFF) replaced by U+FFFD. The system's
// converters pass some of these on, and a caller promised UTF-8 must get it.
std::string ValidUtf8(std::string_view text);

// Appends code point `code` to out as UTF-8, as it is: checking it is the caller's business.
void AppendUtf8(std::string& out, std::uint32_t code);

}  // namespace dorvane::platform
