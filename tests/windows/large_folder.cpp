// Writes a folder file of many short messages, for the window's checks of a run long
// enough to be cancelled. Each message is numbered in its subject.
//   large_folder.exe PATH COUNT
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "mail_store_builder.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    try {
        using namespace dorvane::fixture;
        const int count = std::atoi(argv[2]);
        std::vector<MessageSpec> messages;
        messages.reserve(static_cast<std::size_t>(count));
        for (int n = 0; n < count; ++n) {
            MessageSpec message;
            message.From = "Ann Example <ann@example.org>";
            message.To = "Bob Example <bob@example.org>";
            message.Subject = "Message " + std::to_string(n);
            message.MessageId = "<" + std::to_string(n) + ".large@example.org>";
            message.Received = FileTimeOf(2003, 1 + n % 12, 1 + n % 28, n % 24, n % 60);
            message.Text = ComposeMessageText(message, "Mon, 6 Jan 2003 10:00:00 +0000",
                                              "A line of text to make the message real.\r\n");
            messages.push_back(message);
        }
        LayoutOptions layout;
        layout.HeaderSize = DbxWriter::kRealHeaderSize;
        BuildMessageFile(messages, layout).Save(argv[1]);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
