#include "cli/record_format.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>
#include <string_view>

#include "store/message_texts.h"

namespace dorvane {

namespace {

template <typename Number>
void AppendNumber(std::string& out, Number value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void AppendCell(std::string& out, const std::string& text, const platform::Charset* charset) {
    // Most texts are ASCII: they are the same in every set and need no conversion.
    if (charset != nullptr && !platform::IsAscii(text)) {
        AppendCell(out, charset->ToUtf8(text), nullptr);
        return;
    }
    for (const char c : text) out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
}

// The most bytes a JSON string can take for a text of n bytes: "\u00XX" for each byte,
// and the quotes.
constexpr std::size_t JsonStringRoom(std::size_t n) {
    return 6 * n + 2;
}

// Writes text as a JSON string at `at`, which has JsonStringRoom(text.size()) bytes of
// room, and returns the end of what it wrote. Bytes from 0x80 up stand for U+0080..U+00FF,
// or, for UTF-8 text, are copied as they are.
char* WriteJsonString(char* at, std::string_view text, bool utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    *at++ = '"';
    // Bytes that stand for themselves are copied a stretch at a time.
    const char* plain = text.data();
    const char* const end = plain + text.size();
    for (const char* c = plain; c != end; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && (byte < 0x80 || utf8) && byte != '"' && byte != '\\') continue;
        std::memcpy(at, plain, static_cast<std::size_t>(c - plain));
        at += c - plain;
        plain = c + 1;
        if (byte == '"' || byte == '\\') {
            *at++ = '\\';
            *at++ = *c;
        } else if (byte < 0x20) {
            at[0] = '\\';
            at[1] = 'u';
            at[2] = '0';
            at[3] = '0';
            at[4] = kHex[byte >> 4];
            at[5] = kHex[byte & 15];
            at += 6;
        } else {
            // U+0080..U+00FF in UTF-8.
            *at++ = static_cast<char>(0xC0 | (byte >> 6));
            *at++ = static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    std::memcpy(at, plain, static_cast<std::size_t>(end - plain));
    at += end - plain;
    *at++ = '"';
    return at;
}

// One JSON object written straight into room made for it beforehand: a line of a listing
// has tens of fields, and a call per appended byte would cost more than reading the record.
class JsonObject {
  public:
    // Room for `fields` fields whose texts hold textBytes bytes together.
    JsonObject(std::string& out, std::size_t fields, std::size_t textBytes, bool utf8 = false)
        : out_(out), utf8_(utf8) {
        const std::size_t start = out_.size();
        out_.resize(start + 3 + fields * kFieldRoom + JsonStringRoom(textBytes));
        at_ = out_.data() + start;
        *at_++ = '{';
    }
    template <typename Number>
    JsonObject& Field(std::string_view key, Number value) {
        Key(key);
        at_ = std::to_chars(at_, at_ + kNumberRoom, value).ptr;
        return *this;
    }
    JsonObject& Field(std::string_view key, const std::string& text) {
        Key(key);
        at_ = WriteJsonString(at_, text, utf8_);
        return *this;
    }
    JsonObject& Field(std::string_view key, FileTime time) { return Field(key, time.Ticks()); }
    void End() {
        *at_++ = '}';
        *at_++ = '\n';
        out_.resize(static_cast<std::size_t>(at_ - out_.data()));
    }

  private:
    // A key of up to 32 bytes with its quotes, colon and comma, then a number of up to 20
    // digits and a sign, or the quotes of a string (whose bytes the text room holds).
    static constexpr std::size_t kKeyRoom = 32;
    static constexpr std::size_t kNumberRoom = 21;
    static constexpr std::size_t kFieldRoom = kKeyRoom + 4 + kNumberRoom;

    void Key(std::string_view key) {
        if (!first_) *at_++ = ',';
        first_ = false;
        *at_++ = '"';
        std::memcpy(at_, key.data(), std::min(key.size(), kKeyRoom));
        at_ += std::min(key.size(), kKeyRoom);
        *at_++ = '"';
        *at_++ = ':';
    }
    std::string& out_;
    const bool utf8_;
    char* at_ = nullptr;
    bool first_ = true;
};

}  // namespace

void AppendJsonString(std::string& out, const std::string& text) {
    const std::size_t start = out.size();
    out.resize(start + JsonStringRoom(text.size()));
    char* const end = WriteJsonString(out.data() + start, text, false);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

void AppendJsonUtf8String(std::string& out, const std::string& text) {
    const std::string valid = platform::ValidUtf8(text);
    const std::size_t start = out.size();
    out.resize(start + JsonStringRoom(valid.size()));
    char* const end = WriteJsonString(out.data() + start, valid, true);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

namespace {

void WriteJsonObject(std::ostream& out, const Toe5_FolderInfo& folder, bool utf8) {
    std::string line;
    JsonObject(line, 4, folder.FolderName.size() + folder.FileName.size(), utf8)
        .Field("FolderName", folder.FolderName)
        .Field("FolderId", folder.FolderId)
        .Field("ParentId", folder.ParentId)
        .Field("FileName", folder.FileName)
        .End();
    out << line;
}

void WriteJsonObject(std::ostream& out, const Toe5_MessageInfo& message, bool utf8) {
    // One line's room is kept from line to line: a listing writes a hundred thousand.
    thread_local std::string line;
    line.clear();
    std::size_t textBytes = 0;
    for (const std::string* text : MessageTexts(message)) textBytes += text->size();
    JsonObject(line, 17, textBytes, utf8)
        .Field("Value80", message.Value80)
        .Field("Value01", message.Value01)
        .Field("Text1B", message.Text1B)
        .Field("Text1A", message.Text1A)
        .Field("Text07", message.Text07)
        .Field("Time02", message.Time02)
        .Field("ReceivedTime", message.ReceivedTime)
        .Field("Subject", message.Subject)
        .Field("FromName", message.FromName)
        .Field("Text09", message.Text09)
        .Field("ToName", message.ToName)
        .Field("ReplyTo", message.ReplyTo)
        .Field("Text0A", message.Text0A)
        .Field("Text0B", message.Text0B)
        .Field("MsgSize", message.MsgSize)
        .Field("DataOffset", message.DataOffset)
        .Field("RecordOffset", message.RecordOffset)
        .End();
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace

void WriteJsonLine(std::ostream& out, const Toe5_FolderInfo& folder,
                   const platform::Charset* charset) {
    if (charset != nullptr) {
        Toe5_FolderInfo decoded = folder;
        decoded.FolderName = charset->ToUtf8(folder.FolderName);
        decoded.FileName = charset->ToUtf8(folder.FileName);
        return WriteJsonObject(out, decoded, true);
    }
    WriteJsonObject(out, folder, false);
}

void WriteJsonLine(std::ostream& out, const Toe5_MessageInfo& message,
                   const platform::Charset* charset) {
    if (charset != nullptr) {
        Toe5_MessageInfo decoded = message;
        for (std::string* text : MessageTexts(decoded)) *text = charset->ToUtf8(*text);
        return WriteJsonObject(out, decoded, true);
    }
    WriteJsonObject(out, message, false);
}

void WriteFolderTableCaption(std::ostream& out) {
    out << "FolderId\tParentId\tFolderName\tFileName\n";
}

void WriteTableRow(std::ostream& out, const Toe5_FolderInfo& folder,
                   const platform::Charset* charset) {
    std::string line;
    AppendNumber(line, folder.FolderId);
    line += '\t';
    AppendNumber(line, folder.ParentId);
    line += '\t';
    AppendCell(line, folder.FolderName, charset);
    line += '\t';
    AppendCell(line, folder.FileName, charset);
    line += '\n';
    out << line;
}

void WriteMessageTableCaption(std::ostream& out) {
    out << "From\tReply to\tTo\tSubject\tReceived\tPosition\tSize\n";
}

void WriteTableRow(std::ostream& out, const Toe5_MessageInfo& message,
                   const platform::Charset* charset) {
    std::string line;
    for (const std::string* text :
         {&message.FromName, &message.ReplyTo, &message.ToName, &message.Subject}) {
        AppendCell(line, *text, charset);
        line += '\t';
    }
    AppendCell(line, ReceivedText(message), nullptr);
    line += '\t';
    AppendNumber(line, message.DataOffset);
    line += '\t';
    AppendNumber(line, message.MsgSize);
    line += '\n';
    out << line;
}

}  // namespace dorvane
