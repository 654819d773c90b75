#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "platform/platform_error.h"
#include "platform/text_charset.h"

namespace dorvane::platform {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

// Runs one conversion of in through converter into out. Stops at the first sequence the
// converter cannot take and returns how many input bytes it consumed.
std::size_t Convert(iconv_t converter, std::string_view in, std::string& out) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* from = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char buffer[4096];
    while (left > 0) {
        char* to = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t result = iconv(converter, &from, &left, &to, &room);
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) break;
    }
    // Shift-state sets (none offered today) end with their reset sequence.
    char* to = buffer;
    std::size_t room = sizeof buffer;
    iconv(converter, nullptr, nullptr, &to, &room);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    return in.size() - left;
}

}  // namespace

struct Charset::Converters {
    iconv_t ToUtf8 = kNoConverter;
    iconv_t FromUtf8 = kNoConverter;
    ~Converters() {
        if (ToUtf8 != kNoConverter) iconv_close(ToUtf8);
        if (FromUtf8 != kNoConverter) iconv_close(FromUtf8);
    }
};

Charset::Charset(const std::string& name) : name_(name), converters_(new Converters) {
    converters_->ToUtf8 = iconv_open("UTF-8", name.c_str());
    converters_->FromUtf8 = iconv_open(name.c_str(), "UTF-8");
    if (name.empty() || converters_->ToUtf8 == kNoConverter ||
        converters_->FromUtf8 == kNoConverter) {
        throw UserError("Unknown character set " + name);
    }
}

Charset::~Charset() = default;

std::string Charset::ToUtf8(std::string_view bytes) const {
    if (IsAscii(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    while (!bytes.empty()) {
        const std::size_t used = Convert(converters_->ToUtf8, bytes, text);
        bytes.remove_prefix(used);
        if (bytes.empty()) break;
        // A byte the set leaves undefined (0x81 in windows-1252) or a cut multibyte code.
        text += "\xEF\xBF\xBD";
        bytes.remove_prefix(1);
    }
    return ValidUtf8(text);
}

std::optional<std::string> Charset::FromUtf8(std::string_view text) const {
    if (IsAscii(text)) return std::string(text);
    std::string bytes;
    if (Convert(converters_->FromUtf8, text, bytes) != text.size()) return std::nullopt;
    return bytes;
}

}  // namespace dorvane::platform
