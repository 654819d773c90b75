/*
 * Builds a registry hive file in memory from a list of key paths and values, and can save it to
 * disk. BuildHive first folds the paths into a tree of Node records, merging keys whose names
 * differ only in case. WriteKey then walks that tree depth first, appending nk, vk, value-list and
 * lf cells one after another into a single Cells buffer that becomes the lone hbin. Each cell's
 * offset is fixed when it is allocated, so a key's nk comes before its children and its list
 * offsets are patched in afterwards. The hbin is then padded to a 4 KiB multiple and placed after
 * a 4 KiB regf header whose checksum is computed last.
 */
#include "hive_writer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <stdexcept>

namespace dorvane::fixture {

namespace {

constexpr std::size_t kHeaderSize = 0x1000;  // the regf block; cell offsets count after it
constexpr std::size_t kBinHeaderSize = 0x20;
constexpr std::size_t kBinAlignment = 0x1000;
// Written into list-offset fields that have no cell behind them.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// nk flags: the root's "hive entry" and "no delete", and names stored as 8-bit text.
constexpr std::uint16_t kRootKeyFlags = 0x0004 | 0x0008;
constexpr std::uint16_t kCompressedName = 0x0020;
// vk: data of up to 4 bytes sits in the offset field itself, flagged in its length.
constexpr std::uint32_t kDataInline = 0x80000000;

// Decodes UTF-8 using the length its lead byte gives and emits little-endian UTF-16 code units,
// ending with a zero unit. Example: "é" is C3 A9; lead 0xC3 gives length 2 and keeps 0xC3 & 0x1F =
// 0x03, then (0x03 << 6) | 0x29 = 0xE9, emitted as E9 00.
std::string Utf16Text(const std::string& utf8) {
    std::string out;
    const auto unit = [&out](std::uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += length;
        // Code points past 0xFFFF become a surrogate pair: 0x1F600 minus 0x10000 is 0xF600, giving
        // 0xD83D and then 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xD800 | (code >> 10));
            unit(0xDC00 | (code & 0x3FF));
        } else {
            unit(code);
        }
    }
    unit(0);
    return out;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct Node {
    std::string Name;
    std::vector<HiveValue> Values;
    // By upper-cased name: the order a hive keeps its subkey lists in.
    std::map<std::string, Node> Children;
};

// Walks or creates one child per backslash-separated part and returns the last one. Empty parts
// from leading, trailing or doubled backslashes are skipped, so an empty path yields the root
// itself. Lookup is by upper-cased name, so "software" and "Software" reach one node, which keeps
// the spelling seen last.
Node& Descend(Node& root, const std::string& path) {
    Node* node = &root;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        const std::string name = path.substr(start, end - start);
        if (!name.empty()) {
            Node& child = node->Children[Upper(name)];
            child.Name = name;
            node = &child;
        }
        start = end + 1;
    }
    return *node;
}

// The cells of the one hbin, laid out one after the other; offsets are the hbin data's,
// counted from the hbin's header as the hive's own fields count them.
class Cells {
  public:
    // The first kBinHeaderSize bytes are reserved for the hbin header that BuildHive fills in, so
    // the first cell lands at offset 0x20.
    Cells() : bytes_(kBinHeaderSize) {}

    // A used cell with room for size bytes; returns its offset.
    std::uint32_t Allocate(std::size_t size) {
        // Room for the 4-byte size field plus the payload, rounded up to 8: Allocate(23) takes (23
        // + 4 + 7) / 8 * 8 = 32 bytes. The size is stored negated to mark the cell as used. The
        // payload starts zeroed because resize value-initializes the new bytes.
        const std::size_t total = (size + 4 + 7) / 8 * 8;
        const auto at = static_cast<std::uint32_t>(bytes_.size());
        bytes_.resize(bytes_.size() + total);
        Put32(at, static_cast<std::uint32_t>(-static_cast<std::int32_t>(total)));
        return at;
    }
    // Field `field` of the cell at `cell` (past its size).
    void Put16(std::uint32_t cell, std::size_t field, std::uint16_t value) {
        for (int i = 0; i < 2; ++i)
            bytes_[cell + 4 + field + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void Put32Field(std::uint32_t cell, std::size_t field, std::uint32_t value) {
        Put32(cell + 4 + field, value);
    }
    void PutBytes(std::uint32_t cell, std::size_t field, const std::string& data) {
        std::copy(data.begin(), data.end(), bytes_.begin() + cell + 4 + field);
    }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }
    // Little-endian write at an absolute offset in the hbin, unlike the field setters, which skip
    // past the cell's size.
    void Put32(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Writes one vk cell and returns its offset; the name follows the fixed 0x14 bytes of fields.
std::uint32_t WriteValue(Cells& cells, const HiveValue& value) {
    const std::uint32_t vk = cells.Allocate(0x14 + value.Name.size());
    cells.PutBytes(vk, 0, "vk");
    cells.Put16(vk, 0x02, static_cast<std::uint16_t>(value.Name.size()));
    const auto length = static_cast<std::uint32_t>(value.Data.size());
    // Dword values, and text of one character plus its NUL, are exactly 4 bytes, so they go
    // inline. Larger data gets its own cell, allocated right after the vk.
    if (length <= 4) {
        cells.Put32Field(vk, 0x04, length | kDataInline);
        cells.PutBytes(vk, 0x08, value.Data);
    } else {
        const std::uint32_t data = cells.Allocate(length);
        cells.PutBytes(data, 0, value.Data);
        cells.Put32Field(vk, 0x04, length);
        cells.Put32Field(vk, 0x08, data);
    }
    cells.Put32Field(vk, 0x0C, value.Type);
    cells.Put16(vk, 0x10, value.Name.empty() ? 0 : 1);  // 1: the name is 8-bit text
    cells.PutBytes(vk, 0x14, value.Name);
    return vk;
}

// Allocates the key's nk first so its offset can be passed to the children as their parent. It
// then writes the values and then the subkeys recursively, and only after that patches the list
// offsets and size maxima into the nk.
std::uint32_t WriteKey(Cells& cells, const Node& node, std::uint32_t parent, bool root) {
    const std::uint32_t nk = cells.Allocate(0x4C + node.Name.size());
    cells.PutBytes(nk, 0, "nk");
    cells.Put16(nk, 0x02, kCompressedName | (root ? kRootKeyFlags : 0));
    cells.Put32Field(nk, 0x10, parent);
    cells.Put32Field(nk, 0x14, static_cast<std::uint32_t>(node.Children.size()));
    cells.Put32Field(nk, 0x1C, kNone);
    cells.Put32Field(nk, 0x20, kNone);
    cells.Put32Field(nk, 0x24, static_cast<std::uint32_t>(node.Values.size()));
    cells.Put32Field(nk, 0x28, kNone);
    cells.Put32Field(nk, 0x2C, kNone);
    cells.Put32Field(nk, 0x30, kNone);
    cells.Put16(nk, 0x48, static_cast<std::uint16_t>(node.Name.size()));
    cells.PutBytes(nk, 0x4C, node.Name);

    std::size_t longestName = 0, longestValueName = 0, largestData = 0;
    if (!node.Values.empty()) {
        std::vector<std::uint32_t> values;
        for (const HiveValue& value : node.Values) {
            values.push_back(WriteValue(cells, value));
            // Name maxima are counted in bytes of UTF-16 text, twice the ASCII length; the data
            // maximum is the raw byte count.
            longestValueName = std::max(longestValueName, value.Name.size() * 2);
            largestData = std::max(largestData, value.Data.size());
        }
        const std::uint32_t list = cells.Allocate(4 * values.size());
        for (std::size_t i = 0; i < values.size(); ++i) cells.Put32Field(list, 4 * i, values[i]);
        cells.Put32Field(nk, 0x28, list);
    }
    if (!node.Children.empty()) {
        std::vector<std::pair<std::uint32_t, std::string>> children;
        // Iteration follows the map, so subkeys come out sorted by upper-cased name.
        for (const auto& [upper, child] : node.Children) {
            children.emplace_back(WriteKey(cells, child, nk, false), child.Name);
            longestName = std::max(longestName, child.Name.size() * 2);
        }
        // "lf": each subkey's offset with the first four characters of its name as a hint.
        const std::uint32_t lf = cells.Allocate(4 + 8 * children.size());
        cells.PutBytes(lf, 0, "lf");
        cells.Put16(lf, 2, static_cast<std::uint16_t>(children.size()));
        for (std::size_t i = 0; i < children.size(); ++i) {
            cells.Put32Field(lf, 4 + 8 * i, children[i].first);
            // A name shorter than four characters leaves the rest of its hint zero, as allocated.
            cells.PutBytes(lf, 8 + 8 * i, children[i].second.substr(0, 4));
        }
        cells.Put32Field(nk, 0x1C, lf);
    }
    cells.Put32Field(nk, 0x34, static_cast<std::uint32_t>(longestName));
    cells.Put32Field(nk, 0x3C, static_cast<std::uint32_t>(longestValueName));
    cells.Put32Field(nk, 0x40, static_cast<std::uint32_t>(largestData));
    return nk;
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

HiveValue HiveValue::Text(const std::string& name, const std::string& utf8) {
    return {name, kRegSz, Utf16Text(utf8)};
}

HiveValue HiveValue::ExpandText(const std::string& name, const std::string& utf8) {
    return {name, kRegExpandSz, Utf16Text(utf8)};
}

HiveValue HiveValue::Dword(const std::string& name, std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return {name, kRegDword, bytes};
}

// Keys named more than once share a node and have their values appended in order, so repeating a
// value name gives two vk records.
std::vector<std::uint8_t> BuildHive(const std::vector<HiveKey>& keys) {
    Node root;
    root.Name = "ROOT";
    for (const HiveKey& key : keys) {
        Node& node = Descend(root, key.Path);
        node.Values.insert(node.Values.end(), key.Values.begin(), key.Values.end());
    }
    Cells cells;
    // The root's parent field is 0.
    const std::uint32_t rootKey = WriteKey(cells, root, 0, true);

    // The hbin fills whole 4 KiB pages; the room left over is one free cell.
    std::vector<std::uint8_t>& bin = cells.Bytes();
    const std::size_t used = bin.size();
    const std::size_t binSize = (used + kBinAlignment - 1) / kBinAlignment * kBinAlignment;
    bin.resize(binSize);
    // Leftover room becomes one free cell with a positive size: 0x1A8 bytes used pad to 0x1000 and
    // leave a free cell of 0xE58. When the used size is already a page multiple, no free cell is
    // written.
    if (binSize > used) cells.Put32(used, static_cast<std::uint32_t>(binSize - used));
    std::copy_n("hbin", 4, bin.begin());
    // Offset of this bin among the hive's bins; 0, as it is the only one.
    cells.Put32(0x04, 0);
    cells.Put32(0x08, static_cast<std::uint32_t>(binSize));

    std::vector<std::uint8_t> hive(kHeaderSize + bin.size());
    std::copy_n("regf", 4, hive.begin());
    PutU32(hive, 0x04, 1);  // the two sequence numbers agree: the hive was written whole
    PutU32(hive, 0x08, 1);
    PutU32(hive, 0x14, 1);  // version 1.3
    PutU32(hive, 0x18, 3);
    PutU32(hive, 0x1C, 0);  // a primary file
    PutU32(hive, 0x20, 1);  // laid out in memory order
    PutU32(hive, 0x24, rootKey);
    // Total size of the hbin data, which equals the one bin's size.
    PutU32(hive, 0x28, static_cast<std::uint32_t>(binSize));
    PutU32(hive, 0x2C, 1);
    std::uint32_t checksum = 0;
    // XOR of the first 127 little-endian dwords, which are all the header bytes before the
    // checksum field itself.
    for (std::size_t at = 0; at < 0x1FC; at += 4) {
        checksum ^= static_cast<std::uint32_t>(hive[at]) | (std::uint32_t{hive[at + 1]} << 8) |
                    (std::uint32_t{hive[at + 2]} << 16) | (std::uint32_t{hive[at + 3]} << 24);
    }
    PutU32(hive, 0x1FC, checksum);
    std::copy(bin.begin(), bin.end(), hive.begin() + kHeaderSize);
    return hive;
}

void SaveHive(const std::string& path, const std::vector<HiveKey>& keys) {
    const std::vector<std::uint8_t> bytes = BuildHive(keys);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so that a failed open, a failed write or a failed flush all leave the
    // stream failed and raise the error.
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace dorvane::fixture
