/*
 * SHA-256 over Windows CNG. State holds the algorithm provider, opened once for each object, and
 * the current hash object. FinishHex destroys that hash object after each digest and creates a new
 * one, so the object serves one message after another.
 */
#include <windows.h>
// after windows.h, which it needs
#include <bcrypt.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "platform/sha256.h"

namespace dorvane::platform {

struct Sha256::State {
    BCRYPT_ALG_HANDLE Algorithm = nullptr;
    BCRYPT_HASH_HANDLE Hash = nullptr;
};

namespace {

// NTSTATUS success and informational codes are non-negative; warnings and errors are negative.
constexpr bool Succeeded(NTSTATUS status) {
    return status >= 0;
}

BCRYPT_HASH_HANDLE Start(BCRYPT_ALG_HANDLE algorithm) {
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!Succeeded(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
        throw std::runtime_error("SHA-256 is not available");
    }
    return hash;
}

}  // namespace

Sha256::Sha256() : state_(std::make_unique<State>()) {
    if (!Succeeded(
            BCryptOpenAlgorithmProvider(&state_->Algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
        throw std::runtime_error("SHA-256 is not available");
    }
    state_->Hash = Start(state_->Algorithm);
}

Sha256::~Sha256() {
    if (state_->Hash != nullptr) BCryptDestroyHash(state_->Hash);
    if (state_->Algorithm != nullptr) BCryptCloseAlgorithmProvider(state_->Algorithm, 0);
}

void Sha256::Add(std::string_view bytes) {
    // BCryptHashData takes at most 4 GiB at a time.
    while (!bytes.empty()) {
        // Each pass hashes at most 2^30 bytes, so the count fits a ULONG. For example, 2.5 GiB
        // goes in as 1, 1 and 0.5 GiB.
        const auto part = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
        // The call takes a non-const pointer, hence the cast.
        BCryptHashData(state_->Hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                       part, 0);
        bytes.remove_prefix(part);
    }
}

std::string Sha256::FinishHex() {
    std::array<unsigned char, 32> digest{};
    BCryptFinishHash(state_->Hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    // A finished hash object takes no more data, so a fresh one is started from the same provider.
    BCryptDestroyHash(state_->Hash);
    state_->Hash = Start(state_->Algorithm);
    return HexDigits(digest.data(), digest.size());
}

}  // namespace dorvane::platform
