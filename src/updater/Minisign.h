#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <variant>

/// Signatures in minisign's format (https://jedisct1.github.io/minisign/), checked with libsodium, so a release
/// can be signed with the stock `minisign` tool and checked with `minisign -V`.
///
/// Only the prehashed form ("ED": Ed25519 over the BLAKE2b-512 hash of the file) is accepted. It is what minisign
/// writes by default, and it lets the hash be computed while the file downloads instead of holding the whole file
/// in memory. The trusted comment is covered by the global signature and checked too.
namespace Minisign {

struct PublicKey
{
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> key{};
};

struct Signature
{
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 64> signature{};
    QByteArray trustedComment; // the text after "trusted comment: ", as signed
    std::array<unsigned char, 64> globalSignature{};
};

template<typename T>
using Parsed = std::variant<T, QString>; // the value, or why it was refused

/// Reads a public key given as the build setting (the base64 text of a minisign ".pub" file, 152 characters),
/// as the ".pub" file's text itself, or as its bare key line ("RW…").
Parsed<PublicKey> parsePublicKey(const QString& text);

/// Reads a signature given as the text of a ".minisig" file or as the base64 text of one.
Parsed<Signature> parseSignature(const QString& text);

/// The key id as minisign prints it (16 upper-case hex digits, most significant byte first).
QString keyIdText(const std::array<unsigned char, 8>& keyId);

/// Hashes a file's bytes as they arrive; finish() checks the signature over them.
class Verifier
{
public:
    Verifier();
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    void update(const char* data, qsizetype size);
    void update(const QByteArray& bytes) { update(bytes.constData(), bytes.size()); }
    /// nullopt when `signature` is a good signature of the bytes by `key` with an intact trusted comment; else why
    /// not. Call once.
    std::optional<QString> finish(const PublicKey& key, const Signature& signature);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// Checks a whole file on disk (read in pieces).
std::optional<QString> verifyFile(const QString& path, const PublicKey& key, const Signature& signature);

} // namespace Minisign
