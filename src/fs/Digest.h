#pragma once

// SHA-256 digests from the system's own cryptography: BCrypt on Windows,
// OpenSSL's libcrypto on POSIX. Bytes are added in any number of pieces; the
// digest is the same as for all of them at once.

#include <cstddef>
#include <memory>
#include <string>

namespace ks::fs {

class Sha256 {
public:
    // Throws std::runtime_error when the system offers no SHA-256.
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(const void* data, std::size_t size);

    // The digest of the bytes added since the start or the last HexDigest,
    // as 64 lowercase hexadecimal digits; the next bytes start afresh.
    std::string HexDigest();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ks::fs
