// The MIME reader on arbitrary bytes: the first byte picks the user's character set, the
// rest is the message. Whatever it is given, every text comes out as valid UTF-8 and each
// attachment's size is that of its bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "mime/mail_message.h"

namespace {

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4)) return false;
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const char* const kCharsets[] = {"windows-1252", "windows-1251", "shift_jis", "gbk",
                                            "big5",         "euc-kr",       "windows-874"};
    const dorvane::platform::Charset charset(kCharsets[data[0] % 7]);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const dorvane::mime::MailMessage message(bytes, charset);
    const auto& headers = message.Headers();
    for (const std::string* text : {&headers.From, &headers.To, &headers.Cc, &headers.Date,
                                    &headers.Subject, &message.Text(), &message.Html()}) {
        if (!IsUtf8(*text)) __builtin_trap();
    }
    for (std::size_t i = 0; i < message.Attachments().size(); ++i) {
        if (!IsUtf8(message.Attachments()[i].FileName)) __builtin_trap();
        if (message.AttachmentBytes(i).size() != message.Attachments()[i].Size) __builtin_trap();
    }
    return 0;
}
