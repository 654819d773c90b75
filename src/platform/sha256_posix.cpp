/*
 * SHA-256 over libcrypto's EVP interface. State owns one digest context: the constructor creates
 * and starts it, Add feeds it, and FinishHex finalises it and starts it again, so one object
 * hashes message after message.
 */
#include <openssl/evp.h>

#include <array>
#include <stdexcept>

#include "platform/sha256.h"

namespace dorvane::platform {

struct Sha256::State {
    EVP_MD_CTX* Context = nullptr;
};

namespace {

void Start(EVP_MD_CTX* context) {
    if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
}

}  // namespace

Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->Context = EVP_MD_CTX_new();
    if (state_->Context == nullptr) throw std::bad_alloc();
    Start(state_->Context);
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(state_->Context);
}

void Sha256::Add(std::string_view bytes) {
    EVP_DigestUpdate(state_->Context, bytes.data(), bytes.size());
}

std::string Sha256::FinishHex() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(state_->Context, digest.data(), &size);
    // The restart lets the same object take the next message without allocating a new context.
    Start(state_->Context);
    return HexDigits(digest.data(), size);
}

}  // namespace dorvane::platform
