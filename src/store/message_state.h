#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace dorvane {

// What the mail client knew of a message when it last saved the folder: read, answered,
// flagged and so on, kept as bits of the record's Value01 field. Salvaged and deleted
// messages carry no record, so they have none of these (they count as unread).
enum class MessageState : std::uint32_t {
    Downloaded = 0x01,  // the body is in the store, not only the headers
    Draft = 0x08,       // saved "in work", not sent
    Marked = 0x20,      // flagged by the user
    Read = 0x80,
    HasAttachment = 0x4000,
    Answered = 0x80000,
    Forwarded = 0x100000,
};

// The bits' meanings come from one public description of the format; should one prove
// wrong, this table is the one place to correct it.
struct MessageStateName {
    MessageState State;
    std::string_view Name;  // as the manifest writes it
};
inline constexpr MessageStateName kMessageStateNames[] = {
    {MessageState::Read, "read"},
    {MessageState::Answered, "answered"},
    {MessageState::Forwarded, "forwarded"},
    {MessageState::Marked, "marked"},
    {MessageState::Draft, "draft"},
    {MessageState::HasAttachment, "attachment"},
    {MessageState::Downloaded, "downloaded"},
};

// The states a record's Value01 holds.
class MessageStates {
  public:
    MessageStates() = default;
    static MessageStates FromValue01(std::int32_t value01) {
        MessageStates states;
        states.bits_ = static_cast<std::uint32_t>(value01);
        return states;
    }
    bool Has(MessageState state) const { return (bits_ & static_cast<std::uint32_t>(state)) != 0; }
    // The names of the states held, in the order of kMessageStateNames.
    std::vector<std::string_view> Names() const {
        std::vector<std::string_view> names;
        for (const MessageStateName& entry : kMessageStateNames) {
            if (Has(entry.State)) names.push_back(entry.Name);
        }
        return names;
    }

  private:
    std::uint32_t bits_ = 0;
};

}  // namespace dorvane
