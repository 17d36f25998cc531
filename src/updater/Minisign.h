#pragma once

#include "updater/MinisignFormat.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

/// Signatures in minisign's format (https://jedisct1.github.io/minisign/), checked with libsodium, so a release
/// can be signed with the stock `minisign` tool and checked with `minisign -V`.
///
/// Only the prehashed form ("ED": Ed25519 over the BLAKE2b-512 hash of the file) is accepted. It is what minisign
/// writes by default, and it lets the hash be computed while the file downloads instead of holding the whole file
/// in memory. The trusted comment is covered by the global signature and checked too.
namespace Minisign {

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
