#include "listing/message_rows.h"

#include <string>

namespace dorvane {

std::string MessageRowText(const Toe5_MessageInfo& message, int column) {
    switch (static_cast<MessageColumn>(column)) {
        case MessageColumn::From:
            return message.FromName;
        case MessageColumn::ReplyTo:
            return message.ReplyTo;
        case MessageColumn::To:
            return message.ToName;
        case MessageColumn::Subject:
            return message.Subject;
        case MessageColumn::Received:
            return ReceivedText(message);
        case MessageColumn::Position:
            return std::to_string(message.DataOffset);
        case MessageColumn::Size:
            return std::to_string(message.MsgSize);
    }
    return {};
}

}  // namespace dorvane
