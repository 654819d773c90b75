/*
 * Conversions between 8-bit text and the UTF-16 that wide Win32 calls take, in either the system
 * ANSI code page (CP_ACP) or UTF-8. All four public functions go through the two helpers.
 */
#include "platform/text_encoding.h"

#include <windows.h>

namespace dorvane::platform {

namespace {

std::wstring WideFrom(UINT codePage, const std::string& text) {
    // Empty input returns at once, since the conversion calls reject a zero input length.
    if (text.empty()) return {};
    // The first call has no output buffer and only measures; the second fills a buffer of that
    // size. The explicit size keeps a terminating NUL out of the count.
    const int length =
        ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

std::string NarrowTo(UINT codePage, const std::wstring& text) {
    if (text.empty()) return {};
    const int length = ::WideCharToMultiByte(
        codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                          length, nullptr, nullptr);
    return narrow;
}

}  // namespace

std::wstring WideFromSystem(const std::string& text) {
    return WideFrom(CP_ACP, text);
}

std::string SystemFromWide(const std::wstring& text) {
    return NarrowTo(CP_ACP, text);
}

std::wstring WideFromUtf8(const std::string& text) {
    return WideFrom(CP_UTF8, text);
}

std::string Utf8FromWide(const std::wstring& text) {
    return NarrowTo(CP_UTF8, text);
}

}  // namespace dorvane::platform
