#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <variant>

/// The text forms of minisign keys and signatures (https://jedisct1.github.io/minisign/). Reading them needs no
/// cryptography, so it lives apart from the check itself (Minisign.h) and can be exercised on its own.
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

template <typename T> using Parsed = std::variant<T, QString>; // the value, or why it was refused

/// Reads a public key given as the build setting (the base64 text of a minisign ".pub" file, 152 characters),
/// as the ".pub" file's text itself, or as its bare key line ("RW…").
Parsed<PublicKey> parsePublicKey(const QString& text);

/// Reads a signature given as the text of a ".minisig" file or as the base64 text of one. Only the prehashed
/// algorithm ("ED") is accepted.
Parsed<Signature> parseSignature(const QString& text);

/// The trusted comment a release is signed with: "halvern <version> <platform>", e.g. "halvern 0.9.0 linux-x86_64".
/// The global signature binds it to the file, so a payload signed for one version and platform cannot be offered
/// as another: without this, whoever controls the manifest could serve any build the key ever signed (an old one
/// with a known hole) under a higher version number.
QByteArray releaseComment(const QString& version, const QString& platform);

/// nullopt when `trustedComment` is exactly releaseComment(version, platform); else why not.
std::optional<QString> checkReleaseComment(const QByteArray& trustedComment, const QString& version,
                                           const QString& platform);

/// The key id as minisign prints it (16 upper-case hex digits, most significant byte first).
QString keyIdText(const std::array<unsigned char, 8>& keyId);

} // namespace Minisign
