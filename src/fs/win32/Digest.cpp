// SHA-256 through BCrypt (Windows' Cryptography API: Next Generation).

#include "fs/Digest.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h> // needs <windows.h> first
// clang-format on

#include <stdexcept>
#include <vector>

namespace ks::fs {

namespace {

constexpr ULONG kDigestSize = 32;
constexpr std::size_t kMaxChunk = 1u << 30; // BCryptHashData takes a ULONG count

[[noreturn]] void Unavailable(const char* step)
{
    throw std::runtime_error(std::string("SHA-256 failed: ") + step);
}

bool Succeeded(NTSTATUS status)
{
    return status >= 0;
}

} // namespace

struct Sha256::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    // Windows 7 wants the caller to hold the hash object's memory.
    std::vector<UCHAR> object;

    ~State()
    {
        if (hash != nullptr)
            BCryptDestroyHash(hash);
        if (algorithm != nullptr)
            BCryptCloseAlgorithmProvider(algorithm, 0);
    }

    void Begin()
    {
        if (!Succeeded(BCryptCreateHash(algorithm, &hash, object.data(),
                                        static_cast<ULONG>(object.size()), nullptr, 0, 0)))
            Unavailable("BCryptCreateHash");
    }
};

Sha256::Sha256() : state_(std::make_unique<State>())
{
    if (!Succeeded(
            BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        Unavailable("BCryptOpenAlgorithmProvider");
    DWORD objectSize = 0;
    ULONG got = 0;
    if (!Succeeded(BCryptGetProperty(state_->algorithm, BCRYPT_OBJECT_LENGTH,
                                     reinterpret_cast<PUCHAR>(&objectSize), sizeof objectSize, &got,
                                     0)))
        Unavailable("BCryptGetProperty");
    state_->object.resize(objectSize);
    state_->Begin();
}

Sha256::~Sha256() = default;

void Sha256::Add(const void* data, std::size_t size)
{
    // BCryptHashData does not change the bytes, but takes them as PUCHAR.
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    while (size > 0) {
        const ULONG chunk = static_cast<ULONG>(size < kMaxChunk ? size : kMaxChunk);
        if (!Succeeded(BCryptHashData(state_->hash, bytes, chunk, 0)))
            Unavailable("BCryptHashData");
        bytes += chunk;
        size -= chunk;
    }
}

std::string Sha256::HexDigest()
{
    UCHAR digest[kDigestSize];
    const NTSTATUS finished = BCryptFinishHash(state_->hash, digest, kDigestSize, 0);
    BCryptDestroyHash(state_->hash);
    state_->hash = nullptr;
    if (!Succeeded(finished))
        Unavailable("BCryptFinishHash");
    state_->Begin();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * kDigestSize);
    for (const UCHAR byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

} // namespace ks::fs
