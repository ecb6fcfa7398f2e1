// SHA-256 through OpenSSL's EVP interface.

#include "fs/Digest.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace ks::fs {

namespace {

[[noreturn]] void Unavailable(const char* step)
{
    throw std::runtime_error(std::string("SHA-256 failed: ") + step);
}

} // namespace

struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
};

Sha256::Sha256() : state_(std::make_unique<State>())
{
    state_->context = EVP_MD_CTX_new();
    if (state_->context == nullptr)
        Unavailable("EVP_MD_CTX_new");
    if (EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(state_->context);
        Unavailable("EVP_DigestInit_ex");
    }
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(state_->context);
}

void Sha256::Add(const void* data, std::size_t size)
{
    if (size > 0 && EVP_DigestUpdate(state_->context, data, size) != 1)
        Unavailable("EVP_DigestUpdate");
}

std::string Sha256::HexDigest()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(state_->context, digest, &length) != 1)
        Unavailable("EVP_DigestFinal_ex");
    if (EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1)
        Unavailable("EVP_DigestInit_ex");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

} // namespace ks::fs
