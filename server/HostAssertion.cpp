#include "HostAssertion.h"

#include <sodium.h>

#include <array>
#include <charconv>
#include <stdexcept>

#include "SodiumLibrary.h"

namespace vonaro::server {
namespace {

constexpr std::string_view kVersion = "v1";
constexpr const char* kSignedPrefix = "vonaro-host-assertion v1 ";

std::string signedText(const HostAssertion::Claim& claim) {
    return kSignedPrefix + std::to_string(claim.hostId) + " " + std::to_string(claim.time);
}

const unsigned char* bytesOf(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// The four dot-separated parts; fewer or more are not an assertion.
std::optional<std::array<std::string_view, 4>> parts(std::string_view text) {
    std::array<std::string_view, 4> found;
    size_t start = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        const size_t dot = i + 1 < found.size() ? text.find('.', start) : text.size();
        if (dot == std::string_view::npos) return std::nullopt;
        found[i] = text.substr(start, dot - start);
        start = dot + 1;
    }
    if (found[3].find('.') != std::string_view::npos) return std::nullopt;
    return found;
}

// A decimal whole number without sign or leading zeros ("0" itself allowed); nullopt otherwise.
std::optional<int64_t> number(std::string_view text, bool negativeAllowed) {
    const bool negative = negativeAllowed && !text.empty() && text[0] == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 18 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    int64_t value = 0;
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (status != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::optional<HostAssertion::Claim> HostAssertion::verify(std::string_view text, const std::string& publicKey,
                                                          std::string& reason) {
    SodiumLibrary::require();
    const auto found = text.size() <= kMaxTextBytes ? parts(text) : std::nullopt;
    if (!found || (*found)[0] != kVersion) {
        reason = "the host assertion is not of the form v1.HOST_ID.UNIX_SECONDS.SIGNATURE";
        return std::nullopt;
    }
    const auto hostId = number((*found)[1], true);
    const auto time = number((*found)[2], false);
    const auto signature = fromHex((*found)[3], crypto_sign_BYTES);
    if (!hostId || !time || !signature) {
        reason = "the host assertion's id, time or signature is malformed";
        return std::nullopt;
    }
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES) throw std::invalid_argument("host key of the wrong size");
    const Claim claim{*hostId, *time};
    const std::string message = signedText(claim);
    if (crypto_sign_verify_detached(bytesOf(*signature), bytesOf(message), message.size(), bytesOf(publicKey)) != 0) {
        reason = "the host assertion's signature is not the host platform's";
        return std::nullopt;
    }
    return claim;
}

std::string HostAssertion::sign(const Claim& claim, const std::string& seed) {
    SodiumLibrary::require();
    if (seed.size() != crypto_sign_SEEDBYTES) throw std::invalid_argument("secret seed of the wrong size");
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
    crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), bytesOf(seed));
    const std::string message = signedText(claim);
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, bytesOf(message),
                         message.size(), secretKey.data());
    sodium_memzero(secretKey.data(), secretKey.size());
    return std::string(kVersion) + "." + std::to_string(claim.hostId) + "." + std::to_string(claim.time) + "." +
           toHex(signature);
}

HostAssertion::KeyPair HostAssertion::generateKeys() {
    SodiumLibrary::require();
    std::string seed(crypto_sign_SEEDBYTES, '\0');
    randombytes_buf(seed.data(), seed.size());
    KeyPair pair{publicKeyOfSeed(seed), toHex(seed)};
    sodium_memzero(seed.data(), seed.size());
    return pair;
}

std::string HostAssertion::publicKeyOfSeed(const std::string& seed) {
    SodiumLibrary::require();
    if (seed.size() != crypto_sign_SEEDBYTES) throw std::invalid_argument("secret seed of the wrong size");
    std::string publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(publicKey.data()), secretKey.data(), bytesOf(seed));
    sodium_memzero(secretKey.data(), secretKey.size());
    return toHex(publicKey);
}

std::optional<std::string> HostAssertion::fromHex(std::string_view text, size_t size) {
    if (text.size() != 2 * size) return std::nullopt;
    std::string bytes(size, '\0');
    size_t written = 0;
    const char* end = nullptr;
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(bytes.data()), size, text.data(), text.size(), nullptr,
                       &written, &end) != 0 ||
        written != size || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return bytes;
}

std::string HostAssertion::toHex(const std::string& bytes) {
    return SodiumLibrary::toHex(bytes.data(), bytes.size());
}

}  // namespace vonaro::server
