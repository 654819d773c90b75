#include <windows.h>

#include <algorithm>

#include "platform/platform_error.h"
#include "platform/text_charset.h"

namespace dorvane::platform {

namespace {

// The names the user may give, as the system's code pages: Windows converts by number.
// EUC-KR goes to 949, which holds all of it and is there on every system, unlike 51949.
struct NamedCodePage {
    const char* Name;
    UINT CodePage;
};
constexpr NamedCodePage kCodePages[] = {
    {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252}, {"windows-1253", 1253},
    {"windows-1254", 1254}, {"windows-1255", 1255}, {"windows-1256", 1256}, {"windows-1257", 1257},
    {"windows-1258", 1258}, {"cp1250", 1250},       {"cp1251", 1251},       {"cp1252", 1252},
    {"cp1253", 1253},       {"cp1254", 1254},       {"cp1255", 1255},       {"cp1256", 1256},
    {"cp1257", 1257},       {"cp1258", 1258},       {"windows-874", 874},   {"cp874", 874},
    {"shift_jis", 932},     {"cp932", 932},         {"gbk", 936},           {"cp936", 936},
    {"big5", 950},          {"cp950", 950},         {"euc-kr", 949},        {"cp949", 949},
    {"iso-8859-1", 28591},  {"utf-8", CP_UTF8},
};

// Names compare without regard to case, as iconv's do ("Shift_JIS", "GBK").
std::string Lowered(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return name;
}

}  // namespace

struct Charset::Converters {
    UINT CodePage = 0;
};

Charset::Charset(const std::string& name) : name_(name), converters_(new Converters) {
    const std::string lowered = Lowered(name);
    for (const NamedCodePage& entry : kCodePages) {
        if (lowered == entry.Name) converters_->CodePage = entry.CodePage;
    }
    if (converters_->CodePage == 0 || !::IsValidCodePage(converters_->CodePage)) {
        throw UserError("Unknown character set " + name);
    }
}

Charset::~Charset() = default;

std::string Charset::ToUtf8(std::string_view bytes) const {
    if (IsAscii(bytes)) return std::string(bytes);
    // Undefined bytes come out as U+FFFD (or the code page's own default character).
    const int size = static_cast<int>(bytes.size());
    const int wideLength =
        ::MultiByteToWideChar(converters_->CodePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(converters_->CodePage, 0, bytes.data(), size, wide.data(), wideLength);
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, text.data(), length, nullptr,
                          nullptr);
    return ValidUtf8(text);
}

std::optional<std::string> Charset::FromUtf8(std::string_view text) const {
    if (IsAscii(text)) return std::string(text);
    const int size = static_cast<int>(text.size());
    const int wideLength =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (wideLength == 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wideLength);
    BOOL defaulted = FALSE;
    // The UTF-8 code page takes no default-character flag.
    const bool utf8 = converters_->CodePage == CP_UTF8;
    BOOL* usedDefault = utf8 ? nullptr : &defaulted;
    // Left to itself Windows writes a look-alike ("u" for "ü") without counting it as a
    // default character: a criterion would then match bytes the user did not type.
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length = ::WideCharToMultiByte(converters_->CodePage, flags, wide.data(), wideLength,
                                             nullptr, 0, nullptr, usedDefault);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(converters_->CodePage, flags, wide.data(), wideLength, bytes.data(),
                          length, nullptr, usedDefault);
    if (defaulted) return std::nullopt;
    return bytes;
}

}  // namespace dorvane::platform
