#pragma once

// Writes a minimal registry hive file: the regf header, one hbin and the nk, vk and lf
// records of the keys described, all that a reader of hives needs to find keys and values.
// Tests describe a user's NTUSER.DAT in a few lines with it; the libraries that read and
// edit hives cannot create one.

#include <cstdint>
#include <string>
#include <vector>

namespace dorvane::fixture {

// The registry's value types this writer is asked for.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegDword = 4;

struct HiveValue {
    std::string Name;  // "" for the key's default value; ASCII
    std::uint32_t Type = kRegSz;
    std::string Data;  // the value's bytes as the hive stores them

    // Text given in UTF-8, stored as the registry stores it: UTF-16LE with its NUL.
    static HiveValue Text(const std::string& name, const std::string& utf8);
    static HiveValue ExpandText(const std::string& name, const std::string& utf8);
    static HiveValue Dword(const std::string& name, std::uint32_t value);
};

struct HiveKey {
    // Below the hive's root, parts separated by backslashes: "Software\Microsoft". Keys on
    // the way are made as needed; names are ASCII.
    std::string Path;
    std::vector<HiveValue> Values;
};

// The bytes of a hive holding these keys and values.
std::vector<std::uint8_t> BuildHive(const std::vector<HiveKey>& keys);

// Writes BuildHive(keys) to path; throws std::runtime_error when it cannot.
void SaveHive(const std::string& path, const std::vector<HiveKey>& keys);

}  // namespace dorvane::fixture
