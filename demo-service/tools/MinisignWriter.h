#pragma once

// Writes keys and signatures in minisign's file formats with libsodium. Used at build time to make the
// development update key and to sign the test payloads, and by the host tests; the program itself only verifies.

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace MinisignWriter {

struct KeyPair
{
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> publicKey{};
    std::array<unsigned char, 64> secretKey{};
};

inline void init()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
}

inline std::string base64(const void* data, size_t size)
{
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), static_cast<const unsigned char*>(data), size,
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // the terminating NUL
    return out;
}

inline std::string base64(const std::string& bytes)
{
    return base64(bytes.data(), bytes.size());
}

inline std::string hexId(const std::array<unsigned char, 8>& id)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 7; i >= 0; --i) {
        out += digits[id[size_t(i)] >> 4];
        out += digits[id[size_t(i)] & 15];
    }
    return out;
}

inline KeyPair generate()
{
    init();
    KeyPair k;
    randombytes_buf(k.keyId.data(), k.keyId.size());
    crypto_sign_keypair(k.publicKey.data(), k.secretKey.data());
    return k;
}

/// The ".pub" file: "untrusted comment: minisign public key <ID>" and the key line.
inline std::string publicKeyFile(const KeyPair& k)
{
    std::string raw = "Ed";
    raw.append(reinterpret_cast<const char*>(k.keyId.data()), 8);
    raw.append(reinterpret_cast<const char*>(k.publicKey.data()), 32);
    return "untrusted comment: minisign public key " + hexId(k.keyId) + "\n" + base64(raw) + "\n";
}

/// An unencrypted secret key file (as `minisign -G -W` writes), usable with the stock tool.
inline std::string secretKeyFile(const KeyPair& k)
{
    std::string raw = "Ed";
    raw.append(2, '\0');       // no key derivation: the key is not encrypted
    raw.append("B2");          // checksum algorithm
    raw.append(32 + 8 + 8, '\0'); // salt, ops limit, memory limit (unused without derivation)
    std::string checked = "Ed";
    checked.append(reinterpret_cast<const char*>(k.keyId.data()), 8);
    checked.append(reinterpret_cast<const char*>(k.secretKey.data()), 64);
    unsigned char checksum[32];
    crypto_generichash(checksum, sizeof checksum, reinterpret_cast<const unsigned char*>(checked.data()),
                       checked.size(), nullptr, 0);
    raw.append(checked.substr(2));
    raw.append(reinterpret_cast<const char*>(checksum), sizeof checksum);
    return "untrusted comment: minisign secret key " + hexId(k.keyId) + "\n" + base64(raw) + "\n";
}

inline std::string decodeLine(const std::string& line)
{
    std::string out(line.size(), '\0');
    size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), line.data(), line.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        throw std::runtime_error("not base64");
    out.resize(length);
    return out;
}

/// Reads a secret key file written by secretKeyFile() (or `minisign -G -W`).
inline KeyPair readSecretKeyFile(const std::string& text)
{
    init();
    const size_t first = text.find('\n');
    if (first == std::string::npos)
        throw std::runtime_error("not a minisign secret key");
    std::string line = text.substr(first + 1);
    line = line.substr(0, line.find('\n'));
    const std::string raw = decodeLine(line);
    if (raw.size() != 158 || raw.compare(0, 2, "Ed") != 0 || raw[2] != 0 || raw[3] != 0)
        throw std::runtime_error("not an unencrypted minisign secret key");
    KeyPair k;
    std::copy_n(raw.begin() + 54, 8, k.keyId.begin());
    std::copy_n(raw.begin() + 62, 64, k.secretKey.begin());
    crypto_sign_ed25519_sk_to_pk(k.publicKey.data(), k.secretKey.data());
    return k;
}

/// A ".minisig" file for `data` (prehashed), with the given trusted comment.
inline std::string signatureFile(const KeyPair& k, const std::string& data, const std::string& trustedComment)
{
    init();
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       nullptr, 0);
    unsigned char signature[64];
    crypto_sign_detached(signature, nullptr, digest, sizeof digest, k.secretKey.data());
    std::string line = "ED";
    line.append(reinterpret_cast<const char*>(k.keyId.data()), 8);
    line.append(reinterpret_cast<const char*>(signature), 64);
    std::string global(reinterpret_cast<const char*>(signature), 64);
    global += trustedComment;
    unsigned char globalSignature[64];
    crypto_sign_detached(globalSignature, nullptr, reinterpret_cast<const unsigned char*>(global.data()),
                         global.size(), k.secretKey.data());
    return "untrusted comment: signature from minisign secret key\n" + base64(line) + "\ntrusted comment: " +
           trustedComment + "\n" + base64(globalSignature, 64) + "\n";
}

} // namespace MinisignWriter
