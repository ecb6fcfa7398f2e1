// SHA-256 from the system's cryptography (BCrypt under Wine, libcrypto
// natively), against the published test vectors.

#include "fs/Digest.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace ks::fs {
namespace {

TEST(Sha256, KnownMessagesGiveTheirPublishedDigests)
{
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Two blocks once padded.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Sha256 hash;
        hash.Add(c.message.data(), c.message.size());
        EXPECT_EQ(hash.HexDigest(), c.digest);
    }
}

// Pieces of any size, block boundaries crossed and met, give the digest of
// the whole; after a digest the next bytes start afresh.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole)
{
    const std::string million(1000000, 'a');
    Sha256 hash;
    std::size_t done = 0;
    for (std::size_t piece = 0; done < million.size(); piece = (piece * 7 + 13) % 4099) {
        const std::size_t size = std::min(piece, million.size() - done);
        hash.Add(million.data() + done, size);
        done += size;
    }
    EXPECT_EQ(hash.HexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    hash.Add("ab", 2);
    hash.Add("c", 1);
    EXPECT_EQ(hash.HexDigest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hash.HexDigest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

} // namespace
} // namespace ks::fs
