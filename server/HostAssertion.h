#pragma once
// A host assertion: the host platform's word that an account id belongs to the device that
// sends it, at a time. Text form (what the host bridge hands the game and the game sends as
// form field "assertion"):
//
//   v1.HOST_ID.UNIX_SECONDS.SIGNATURE      e.g. v1.4817263.1767571200.9f3c... (128 hex digits)
//
// SIGNATURE is the Ed25519 signature (libsodium) of the text "vonaro-host-assertion v1
// HOST_ID UNIX_SECONDS" by the platform's secret key. The server holds only the platform's
// public key (32 bytes, 64 hex digits); keys and signatures are made by tools/hostsign. What
// an accepted assertion lets a device do, and how old it may be, is the server's policy
// (PlayerGate); this class only reads, signs and checks the text. Stateless; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vonaro::server {

class HostAssertion {
public:
    static constexpr size_t kMaxTextBytes = 200;
    static constexpr size_t kPublicKeyBytes = 32;
    static constexpr size_t kSeedBytes = 32;

    struct Claim {
        int64_t hostId = 0;
        int64_t time = 0;  // seconds since 1970, UTC
    };
    struct KeyPair {
        std::string publicKeyHex;  // for the server's --host-key
        std::string seedHex;       // the secret: whoever holds it speaks for the platform
    };

    // The claim of a well-formed assertion whose signature `publicKey` (raw bytes) verifies;
    // nullopt with a one-line `reason` otherwise.
    static std::optional<Claim> verify(std::string_view text, const std::string& publicKey, std::string& reason);
    // The assertion of `claim` signed with the secret key of `seed` (raw bytes).
    static std::string sign(const Claim& claim, const std::string& seed);

    // A new key pair from the operating system's random source.
    static KeyPair generateKeys();
    // The public key of a secret seed, both in hexadecimal.
    static std::string publicKeyOfSeed(const std::string& seed);
    // Raw bytes of `size` bytes written in hexadecimal; nullopt when it is not that.
    static std::optional<std::string> fromHex(std::string_view text, size_t size);
    static std::string toHex(const std::string& bytes);
};

}  // namespace vonaro::server
