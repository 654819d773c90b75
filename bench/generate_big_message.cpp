// Writes a folder file holding one large message for the reader's benchmark: a text body
// and base64 attachments of random bytes, about TOTAL_MB megabytes stored in all.
//
//   dorvane-bench-big-message OUTPUT_FILE [TOTAL_MB]
//
// Prints the message's DataOffset, the OFFSET that `dorvane-cli show` takes.

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "mail_store_builder.h"

namespace {

std::string Base64Lines(std::size_t bytes, std::mt19937& random) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Whole groups of three bytes, 76 digits a line, as mail clients wrap them.
    const std::size_t digits = bytes / 3 * 4;
    text.reserve(digits + digits / 76 * 2 + 2);
    for (std::size_t i = 0; i < digits; ++i) {
        text += kDigits[random() % 64];
        if (i % 76 == 75) text += "\r\n";
    }
    return text + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: dorvane-bench-big-message OUTPUT_FILE [TOTAL_MB]\n";
        return 2;
    }
    const std::size_t totalBytes =
        static_cast<std::size_t>(argc > 2 ? std::atol(argv[2]) : 10) * 1024 * 1024;
    std::mt19937 random(42);
    dorvane::fixture::MessageSpec message;
    message.From = "Dan Okafor <dan@example.com>";
    message.To = "Erin Vale <erin@example.org>";
    message.Subject = "The photos, all of them";
    message.Received = dorvane::fixture::FileTimeOf(2005, 4, 22, 17, 39);
    std::string text = dorvane::fixture::ComposeMessageText(
        message, "Fri, 22 Apr 2005 17:39:00 +0000", "");
    text.erase(text.size() - 2);
    text +=
        "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"part\"\r\n\r\n"
        "--part\r\nContent-Type: text/plain; charset=windows-1252\r\n\r\n"
        "Here they are, four of them.\r\n";
    const int attachments = 4;
    for (int i = 1; i <= attachments; ++i) {
        text += "--part\r\nContent-Type: image/jpeg; name=\"photo" + std::to_string(i) +
                ".jpg\"\r\nContent-Transfer-Encoding: base64\r\n"
                "Content-Disposition: attachment\r\n\r\n";
        text += Base64Lines(totalBytes / attachments * 3 / 4, random);
    }
    text += "--part--\r\n";
    message.Text = text;
    std::vector<dorvane::fixture::BuiltMessage> built;
    const auto w = dorvane::fixture::BuildMessageFile({message}, {}, &built);
    w.Save(argv[1]);
    std::cout << built.front().DataOffset << "\n";
    return 0;
}
