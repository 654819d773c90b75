#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dorvane::platform {

// SHA-256 through the system's own implementation (libcrypto, or the Windows CNG), which
// uses the processor's hashing instructions where it has them: a manifest hashes every
// message twice, and checking one must keep up with reading the files.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(std::string_view bytes);
    // The digest of everything added since the start or the last Finish, as 64 lowercase
    // hexadecimal digits; the hash then starts again.
    std::string FinishHex();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The digest of bytes as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

// size bytes as lowercase hexadecimal digits, two for each.
std::string HexDigits(const unsigned char* bytes, std::size_t size);

}  // namespace dorvane::platform
