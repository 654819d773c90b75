#pragma once

#include <iosfwd>
#include <string>

#include "platform/text_charset.h"
#include "store/uoexpress.h"

namespace dorvane {

// The command-line companion's output formats. They are a contract that scripts rely on:
// change them only together with the README.
//
// JSON Lines: one object per record, keys named and ordered as the record's fields,
// numbers as JSON integers (FILETIMEs as unsigned 64-bit), and each text as a JSON string
// in which every byte stands for the code point of the same value (U+0000..U+00FF), so no
// byte is lost or decoded. Given a charset (the user's --charset), the texts are decoded
// with it instead and written as the UTF-8 text they stand for.
void WriteJsonLine(std::ostream& out, const Toe5_FolderInfo& folder,
                   const platform::Charset* charset = nullptr);
void WriteJsonLine(std::ostream& out, const Toe5_MessageInfo& message,
                   const platform::Charset* charset = nullptr);

// Readable tables: a caption line, then one line per record, columns separated by tabs.
// Tabs and line breaks inside texts become blanks so each record stays on one line. Texts
// are decoded with charset to UTF-8 for the terminal; without one, written as stored.
void WriteFolderTableCaption(std::ostream& out);
void WriteTableRow(std::ostream& out, const Toe5_FolderInfo& folder,
                   const platform::Charset* charset = nullptr);
void WriteMessageTableCaption(std::ostream& out);
void WriteTableRow(std::ostream& out, const Toe5_MessageInfo& message,
                   const platform::Charset* charset = nullptr);

// Appends text as a JSON string, each byte as the code point of its value.
void AppendJsonString(std::string& out, const std::string& text);
// Appends UTF-8 text (paths, names read from a registry) as a JSON string; byte sequences
// that are not UTF-8 become U+FFFD.
void AppendJsonUtf8String(std::string& out, const std::string& text);

}  // namespace dorvane
