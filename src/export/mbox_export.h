#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/message_state.h"
#include "store/uoexpress.h"

namespace dorvane {

// One mbox file in the mboxrd convention, which Thunderbird, mutt and Python's mailbox
// read: each message is a "From " line with a sender and an asctime date, then its text
// with LF line ends, body lines matching ^>*From  quoted by one more ">", then one blank
// line.

// The address of the message's From header (the part in angle brackets, else the first
// word holding "@"); "MAILER-DAEMON" when there is none fit for the separator line.
std::string MboxSender(std::string_view text);

// The received time in asctime form, UTC: "Tue Jan  6 13:05:00 2004". A message without a
// usable time gets the start of 1970, a fixed date, so the same store gives the same file.
std::string MboxDate(FileTime received);

// A time in asctime form, UTC; times before 1970 as the start of 1970.
std::string AsctimeUtc(std::int64_t unixSeconds);

// Appends one message, its separator line first and the blank line after it.
void AppendMboxMessage(std::string& out, std::string_view text, FileTime received);

// Thunderbird's flags for a message's state: 0x0001 read, 0x0002 replied, 0x0004 marked,
// 0x1000 forwarded.
std::uint16_t ThunderbirdStatus(MessageStates states);

// One message of a folder of Thunderbird's Local Folders: an mbox message as above whose
// separator is "From - DATE", DATE being when the message arrived (its received time, else
// its Date header's), and whose first lines are the X-Mozilla-Status and
// X-Mozilla-Status2 fields in which Thunderbird keeps the message's state.
void AppendThunderbirdMessage(std::string& out, std::string_view text, FileTime received,
                              MessageStates states);

}  // namespace dorvane
