/*
 * Turns one message record and a column number into that cell's text; the four text columns come
 * from ColumnText, and the received time and the two numbers are formatted here.
 */
#include "listing/message_rows.h"

#include <string>

namespace dorvane {

std::string MessageRowText(const Toe5_MessageInfo& message, int column) {
    const auto shown = static_cast<MessageColumn>(column);
    if (const std::string* text = ColumnText(message, shown)) return *text;
    switch (shown) {
        case MessageColumn::Received:
            return ReceivedText(message);
        case MessageColumn::Position:
            return std::to_string(message.DataOffset);
        case MessageColumn::Size:
            return std::to_string(message.MsgSize);
        default:
            // A column number outside the enum's values lands here and gives an empty cell.
            return {};
    }
}

}  // namespace dorvane
