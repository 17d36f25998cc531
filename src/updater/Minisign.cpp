#include "updater/Minisign.h"

#include <QFile>

#include <sodium.h>

#include <cstring>

namespace Minisign {

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

struct Verifier::State
{
    crypto_generichash_state hash;
    bool finished = false;
};

Verifier::Verifier()
    : m_state(std::make_unique<State>())
{
    sodiumReady();
    crypto_generichash_init(&m_state->hash, nullptr, 0, crypto_generichash_BYTES_MAX);
}

Verifier::~Verifier() = default;

void Verifier::update(const char* data, qsizetype size)
{
    crypto_generichash_update(&m_state->hash, reinterpret_cast<const unsigned char*>(data),
                              static_cast<unsigned long long>(size));
}

std::optional<QString> Verifier::finish(const PublicKey& key, const Signature& signature)
{
    if (!sodiumReady())
        return QStringLiteral("the signature check is not available");
    if (m_state->finished)
        return QStringLiteral("the signature check ran twice");
    m_state->finished = true;
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&m_state->hash, digest, sizeof digest);

    if (signature.keyId != key.keyId)
        return QStringLiteral("the update was signed with another key (%1, expected %2)")
            .arg(keyIdText(signature.keyId), keyIdText(key.keyId));
    if (crypto_sign_verify_detached(signature.signature.data(), digest, sizeof digest, key.key.data()) != 0)
        return QStringLiteral("the signature does not match the downloaded file");

    // The global signature covers the file signature and the trusted comment, so neither can be swapped.
    QByteArray signedComment(reinterpret_cast<const char*>(signature.signature.data()), 64);
    signedComment += signature.trustedComment;
    if (crypto_sign_verify_detached(signature.globalSignature.data(),
                                    reinterpret_cast<const unsigned char*>(signedComment.constData()),
                                    static_cast<unsigned long long>(signedComment.size()), key.key.data()) != 0)
        return QStringLiteral("the signature's trusted comment has been altered");
    return std::nullopt;
}

std::optional<QString> verifyFile(const QString& path, const PublicKey& key, const Signature& signature)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("could not read %1: %2").arg(path, file.errorString());
    Verifier verifier;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            return QStringLiteral("could not read %1: %2").arg(path, file.errorString());
        if (n == 0)
            break;
        verifier.update(buffer.constData(), n);
    }
    return verifier.finish(key, signature);
}

} // namespace Minisign
