#include "mime/header_encoding.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "export/header_fields.h"
#include "mime/gmime_setup.h"
#include "platform/platform_error.h"
#include "store/store_paths.h"

namespace dorvane::mime {

namespace {

// The fields that hold addresses, whose display names are encoded one by one.
constexpr std::array<std::string_view, 17> kAddressFields = {
    "from",
    "to",
    "cc",
    "bcc",
    "reply-to",
    "sender",
    "resent-from",
    "resent-to",
    "resent-cc",
    "resent-bcc",
    "resent-sender",
    "resent-reply-to",
    "errors-to",
    "return-receipt-to",
    "disposition-notification-to",
    "mail-followup-to",
    "mail-reply-to",
};

bool HasHighBytes(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A string GLib allocated, freed when it goes.
struct GlibText {
    char* Text = nullptr;
    ~GlibText() { g_free(Text); }
    std::string Take() const { return Text == nullptr ? std::string() : std::string(Text); }
};

// The field's value unfolded: its line breaks removed, the blanks after them kept.
std::string Unfolded(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

// A header line of GMime's folding ("Name: value\n" with "\n " between parts), its breaks
// as CR LF.
std::string WithCrLfBreaks(std::string_view folded) {
    std::string out;
    for (const char c : folded) {
        if (c == '\r') continue;
        if (c == '\n') out += '\r';
        out += c;
    }
    if (!out.ends_with("\r\n")) out += "\r\n";
    return out;
}

GMimeFormatOptions* FormatOptions() {
    static GMimeFormatOptions* options = [] {
        GMimeFormatOptions* made = g_mime_format_options_new();
        g_mime_format_options_set_newline_format(made, GMIME_NEWLINE_FORMAT_UNIX);
        return made;
    }();
    return options;
}

void UseUtf8(InternetAddressList* list) {
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        internet_address_set_charset(address, "utf-8");
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            UseUtf8(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)));
        }
    }
}

// "Name: value" of an address field, its names encoded; nothing when no address can be
// read from it, so the caller encodes it as text rather than lose it.
std::optional<std::string> EncodedAddressField(std::string_view name, const std::string& utf8) {
    Ref<InternetAddressList> list(internet_address_list_parse(nullptr, utf8.c_str()));
    if (list.get() == nullptr || internet_address_list_length(list.get()) == 0) {
        return std::nullopt;
    }
    UseUtf8(list.get());
    GString* out = g_string_new(nullptr);
    g_string_append_len(out, name.data(), static_cast<gssize>(name.size()));
    g_string_append(out, ": ");
    internet_address_list_encode(list.get(), FormatOptions(), out);
    std::string field(out->str, out->len);
    g_string_free(out, TRUE);
    return field;
}

std::string EncodedTextField(std::string_view name, const std::string& utf8) {
    // Encoded words already in the field are read first, so they are not encoded twice.
    GlibText decoded{g_mime_utils_header_decode_text(nullptr, utf8.c_str())};
    GlibText encoded{g_mime_utils_header_encode_text(FormatOptions(), decoded.Text, "utf-8")};
    const std::string line = std::string(name) + ": " + encoded.Take();
    GlibText folded{g_mime_utils_unstructured_header_fold(nullptr, FormatOptions(), line.c_str())};
    return folded.Take();
}

}  // namespace

HeaderEncoder::HeaderEncoder(const std::string& fallbackCharset) : fallback_(fallbackCharset) {
    InitializeGMime();
}

HeaderEncoder::~HeaderEncoder() = default;

namespace {

// The charset the message's top-level Content-Type names, when the system can convert it;
// made for each message that needs it: only messages with 8-bit header bytes get here.
std::unique_ptr<platform::Charset> LabelledCharset(std::string_view headers) {
    const std::optional<std::string> value = HeaderValue(headers, "Content-Type");
    if (!value || HasHighBytes(*value)) return nullptr;
    Ref<GMimeContentType> type(g_mime_content_type_parse(nullptr, value->c_str()));
    if (type.get() == nullptr) return nullptr;
    const char* name = g_mime_content_type_get_parameter(type.get(), "charset");
    if (name == nullptr) return nullptr;
    std::string key = AsciiLowered(std::string(name));
    // A message labelled ASCII that holds 8-bit bytes was labelled wrong.
    if (key == "us-ascii" || key == "ascii") return nullptr;
    try {
        return std::make_unique<platform::Charset>(key);
    } catch (const platform::UserError&) {
        // A charset the system does not know: the fallback reads the field.
        return nullptr;
    }
}

}  // namespace

std::optional<std::string> HeaderEncoder::Encode(std::string_view text) {
    // The header part: up to the first empty line (CR LF, LF or CR breaks).
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (NextLine(text, at).empty()) break;
        end = at;
    }
    const std::string_view headers = text.substr(0, end);
    if (!HasHighBytes(headers)) return std::nullopt;
    const std::unique_ptr<platform::Charset> labelled = LabelledCharset(headers);

    std::string out;
    out.reserve(text.size() + 256);
    bool changed = false;
    std::size_t at = 0;
    while (at < headers.size()) {
        // One field: its first line and the continuation lines that start with a blank.
        std::size_t fieldEnd = at;
        do {
            fieldEnd = std::min(headers.find('\n', fieldEnd), headers.size());
            if (fieldEnd < headers.size()) ++fieldEnd;
        } while (fieldEnd < headers.size() &&
                 (headers[fieldEnd] == ' ' || headers[fieldEnd] == '\t'));
        const std::string_view field = headers.substr(at, fieldEnd - at);
        at = fieldEnd;
        const std::size_t colon = field.find(':');
        if (!HasHighBytes(field) || colon == std::string_view::npos ||
            HasHighBytes(field.substr(0, colon))) {
            out += field;
            continue;
        }
        const std::string_view name = field.substr(0, colon);
        std::string value = Unfolded(field.substr(colon + 1));
        const auto first = value.find_first_not_of(" \t");
        value.erase(0, first == std::string::npos ? value.size() : first);
        std::string utf8;
        if (platform::ValidUtf8(value) == value) {
            utf8 = value;
        } else {
            utf8 = platform::ValidUtf8((labelled != nullptr ? *labelled : fallback_).ToUtf8(value));
        }
        std::optional<std::string> encoded;
        if (std::find(kAddressFields.begin(), kAddressFields.end(),
                      AsciiLowered(std::string(name))) != kAddressFields.end()) {
            encoded = EncodedAddressField(name, utf8);
        }
        if (!encoded) encoded = EncodedTextField(name, utf8);
        out += WithCrLfBreaks(*encoded);
        changed = true;
    }
    if (!changed) return std::nullopt;
    out.append(text.substr(end));
    return out;
}

void ApplyHeaderChoice(ExportSettings& settings, HeaderChoice choice,
                       const std::string& fallbackCharset) {
    const bool encode =
        choice == HeaderChoice::Encode ||
        (choice == HeaderChoice::FormatDefault && EncodesHeadersByDefault(settings.Format));
    if (!encode) {
        settings.EncodeHeaders = {};
        return;
    }
    auto encoder = std::make_shared<HeaderEncoder>(fallbackCharset);
    settings.EncodeHeaders = [encoder](std::string_view text) { return encoder->Encode(text); };
}

}  // namespace dorvane::mime
