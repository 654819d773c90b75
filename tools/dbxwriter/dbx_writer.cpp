/*
 * Builds a DBX-shaped byte image in one growing buffer, appending each structure at the end and
 * returning its offset so callers can link them. The Property factories turn values into
 * little-endian bytes, which AddRecord splits into a table of 4-byte words and a data area.
 * AddNode, AddBlock and AddText lay out index nodes and 528-byte text blocks. PutU32 patches any
 * word later, growing the buffer when needed, and Save writes the finished buffer out through
 * SaveBytes.
 */
#include "dbx_writer.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace dorvane::fixture {

Property Property::Value(std::uint8_t id, std::uint32_t value) {
    return {id, value, {}, {}};
}
// One zero byte is appended, so "Hi" stores three bytes.
Property Property::Text(std::uint8_t id, const std::string& text) {
    return {id, 0, text + std::string(1, '\0'), {}};
}
Property Property::Time(std::uint8_t id, std::uint64_t filetime) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(filetime >> (8 * i));
    return {id, 0, bytes, {}};
}
Property Property::Number32(std::uint8_t id, std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return {id, 0, bytes, {}};
}
// Only the low 24 bits are kept: 0x12345678 stores 78 56 34.
Property Property::Number24(std::uint8_t id, std::uint32_t value) {
    std::string bytes(3, '\0');
    for (int i = 0; i < 3; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return {id, 0, bytes, {}};
}
Property Property::Raw(std::uint8_t id, const std::string& bytes) {
    return {id, 0, bytes, {}};
}
// No data bytes are added; AddRecord writes the given offset into the entry as it stands.
Property Property::At(std::uint8_t id, std::uint32_t offset) {
    return {id, 0, {}, offset};
}

// The floor of 0xE8 keeps the header field at 0xE4..0xE7 inside the zeroed header, so nothing
// appended later lands on it.
DbxWriter::DbxWriter(std::size_t headerSize) : bytes_(std::max<std::size_t>(headerSize, 0xE8)) {
    // Every DBX file begins with these four bytes; the reader warns about a file without.
    constexpr std::uint8_t kSignature[] = {0xCF, 0xAD, 0x12, 0xFE};
    std::copy(std::begin(kSignature), std::end(kSignature), bytes_.begin());
}

// Writing past the end first grows the buffer with zero bytes.
void DbxWriter::PutU32(std::size_t at, std::uint32_t value) {
    if (bytes_.size() < at + 4) bytes_.resize(at + 4);
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::int32_t DbxWriter::AddPadding(std::size_t bytes) {
    const auto at = Size();
    bytes_.resize(bytes_.size() + bytes);
    return at;
}

std::int32_t DbxWriter::AddBytes(const std::string& bytes) {
    const auto at = Size();
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return at;
}

// A node takes 24 header bytes plus 12 per entry, all zeroed first, so a node with two entries is
// 48 bytes. It stores its own offset at 0, and each entry uses only the first 8 of its 12 bytes.
std::int32_t DbxWriter::AddNode(const std::vector<Entry>& entries, std::int32_t first,
                                std::int32_t second) {
    const auto node = AddPadding(24 + 12 * entries.size());
    PutU32(node, static_cast<std::uint32_t>(node));
    SetNodeLinks(node, first, second);
    SetNodeEntryCount(node, static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) SetNodeEntry(node, i, entries[i]);
    return node;
}

void DbxWriter::SetNodeLinks(std::int32_t node, std::int32_t first, std::int32_t second) {
    PutU32(node + 0x0C, static_cast<std::uint32_t>(first));
    PutU32(node + 0x08, static_cast<std::uint32_t>(second));
}

void DbxWriter::SetNodeEntry(std::int32_t node, std::size_t index, Entry entry) {
    // Entry i starts at node + 24 + 12*i; index 2 is at node + 48.
    const std::size_t at = node + 24 + 12 * index;
    PutU32(at, static_cast<std::uint32_t>(entry.Record));
    PutU32(at + 4, static_cast<std::uint32_t>(entry.Child));
}

void DbxWriter::SetNodeEntryCount(std::int32_t node, std::uint32_t count) {
    // The low byte stays 0, so a count of 3 stores 0x300; bits above 24 are lost.
    PutU32(node + 0x10, count << 8);
}

// Each property becomes one word, with the id in the low byte and a 24-bit number above it. Ids
// below 0x80 append their data, and their number is where that data starts unless DataOffset
// overrides it. Example: Value(0x80, 5) then Text(0x08, "Hi") give the words 0x580 and 0x08 and a
// body length of 8 + 3 = 11.
std::int32_t DbxWriter::AddRecord(const std::vector<Property>& properties,
                                  const RecordOptions& options) {
    std::string table;
    std::string data;
    for (const Property& property : properties) {
        std::uint32_t number = property.Direct;
        if (property.Id < 0x80) {
            number = property.DataOffset.value_or(static_cast<std::uint32_t>(data.size()));
            data += property.Data;
        }
        const std::uint32_t word = property.Id | (number << 8);
        for (int i = 0; i < 4; ++i) table += static_cast<char>(word >> (8 * i));
    }
    const auto record = Size();
    const auto bodyLength =
        options.BodyLength.value_or(static_cast<std::int32_t>(table.size() + data.size()));
    const auto count = options.StoredCount.value_or(static_cast<std::uint8_t>(properties.size()));
    // The 12-byte header holds its own offset at 0, the body length at 4 and the count at 0x0A;
    // all other bytes are zero.
    std::string header(12, '\0');
    for (int i = 0; i < 4; ++i)
        header[i] = static_cast<char>(static_cast<std::uint32_t>(record) >> (8 * i));
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<char>(static_cast<std::uint32_t>(bodyLength) >> (8 * i));
    header[0x0A] = static_cast<char>(count);
    AddBytes(header + table + data);
    return record;
}

// The layout is own offset, capacity 512, usedLength and next, then 512 data bytes. Data beyond
// 512 bytes is dropped.
std::int32_t DbxWriter::AddBlock(const std::string& data, std::int32_t usedLength,
                                 std::int32_t next) {
    const auto block = AddPadding(528);
    PutU32(block, static_cast<std::uint32_t>(block));
    PutU32(block + 4, 512);
    PutU32(block + 8, static_cast<std::uint32_t>(usedLength));
    PutU32(block + 12, static_cast<std::uint32_t>(next));
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 512), bytes_.begin() + block + 16);
    return block;
}

// Size() + 528 is evaluated before AddBlock appends at Size(), so it names the following block.
// With 512 bytes per block, 1000 bytes become two blocks of 512 and 488, and the last block's next
// is 0.
std::int32_t DbxWriter::AddText(const std::string& text, std::size_t bytesPerBlock) {
    bytesPerBlock = std::clamp<std::size_t>(bytesPerBlock, 1, 512);
    const std::size_t blocks =
        std::max<std::size_t>(1, (text.size() + bytesPerBlock - 1) / bytesPerBlock);
    const auto first = Size();
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::string piece =
            text.substr(std::min(text.size(), i * bytesPerBlock), bytesPerBlock);
        const bool last = i + 1 == blocks;
        AddBlock(piece, static_cast<std::int32_t>(piece.size()), last ? 0 : Size() + 528);
    }
    return first;
}

void DbxWriter::Save(const std::string& path) const {
    SaveBytes(path, bytes_);
}

// A stream that failed to open ignores the write and stays failed, so the one check afterwards
// also catches a path that could not be created.
void SaveBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("Cannot create file " + path);
}

}  // namespace dorvane::fixture
