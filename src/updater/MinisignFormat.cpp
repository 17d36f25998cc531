#include "updater/MinisignFormat.h"

#include <QList>

#include <cstring>

namespace Minisign {

namespace {

constexpr char kUntrusted[] = "untrusted comment:";
constexpr char kTrusted[] = "trusted comment: ";
constexpr char kPrehashed[2] = {'E', 'D'};
constexpr char kLegacy[2] = {'E', 'd'};

std::optional<QByteArray> strictBase64(const QByteArray& text)
{
    const auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

// The setting and the manifest hand over whole files as base64 so they fit on one line; a file's own text is
// taken as it is.
QByteArray fileText(const QString& text)
{
    const QByteArray raw = text.trimmed().toUtf8();
    if (raw.startsWith(kUntrusted))
        return raw;
    if (const auto decoded = strictBase64(raw); decoded && decoded->startsWith(kUntrusted))
        return *decoded;
    return raw;
}

QList<QByteArray> lines(const QByteArray& text)
{
    QList<QByteArray> out;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        out.append(line);
    }
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

QString keyIdText(const std::array<unsigned char, 8>& keyId)
{
    // minisign stores the id little-endian and prints it as a number.
    QString text;
    for (int i = 7; i >= 0; --i)
        text += QStringLiteral("%1").arg(keyId[size_t(i)], 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

QByteArray releaseComment(const QString& version, const QString& platform)
{
    return "halvern " + version.toUtf8() + ' ' + platform.toUtf8();
}

std::optional<QString> checkReleaseComment(const QByteArray& trustedComment, const QString& version,
                                           const QString& platform)
{
    if (trustedComment == releaseComment(version, platform))
        return std::nullopt;
    // Exactly three words separated by single spaces; anything else names no release at all.
    const QList<QByteArray> words = trustedComment.split(' ');
    if (words.size() != 3 || words[0] != "halvern" || words[1].isEmpty() || words[2].isEmpty())
        return QStringLiteral("the update's signature does not name a version and platform");
    if (words[1] != version.toUtf8())
        return QStringLiteral("the update's signature is for another version");
    return QStringLiteral("the update's signature is for another platform");
}

Parsed<PublicKey> parsePublicKey(const QString& text)
{
    const QList<QByteArray> fileLines = lines(fileText(text));
    QByteArray keyLine;
    if (fileLines.size() == 2 && fileLines[0].startsWith(kUntrusted))
        keyLine = fileLines[1].trimmed();
    else if (fileLines.size() == 1)
        keyLine = fileLines[0].trimmed();
    else
        return QStringLiteral("the update public key is not a minisign public key");
    const auto decoded = strictBase64(keyLine);
    if (!decoded || decoded->size() != 42)
        return QStringLiteral("the update public key is not a minisign public key");
    if (std::memcmp(decoded->constData(), kLegacy, 2) != 0)
        return QStringLiteral("the update public key is not an Ed25519 key");
    PublicKey key;
    std::memcpy(key.keyId.data(), decoded->constData() + 2, 8);
    std::memcpy(key.key.data(), decoded->constData() + 10, 32);
    return key;
}

Parsed<Signature> parseSignature(const QString& text)
{
    const QList<QByteArray> fileLines = lines(fileText(text));
    if (fileLines.size() != 4 || !fileLines[0].startsWith(kUntrusted))
        return QStringLiteral("the signature is not in minisign format");
    const auto signature = strictBase64(fileLines[1].trimmed());
    if (!signature || signature->size() != 74)
        return QStringLiteral("the signature is not in minisign format");
    if (std::memcmp(signature->constData(), kLegacy, 2) == 0)
        return QStringLiteral("the signature is not prehashed (sign with minisign 0.10 or later, without -l)");
    if (std::memcmp(signature->constData(), kPrehashed, 2) != 0)
        return QStringLiteral("the signature uses an unknown algorithm");
    if (!fileLines[2].startsWith(kTrusted))
        return QStringLiteral("the signature has no trusted comment");
    const auto global = strictBase64(fileLines[3].trimmed());
    if (!global || global->size() != 64)
        return QStringLiteral("the signature's trusted comment is not signed");
    Signature parsed;
    std::memcpy(parsed.keyId.data(), signature->constData() + 2, 8);
    std::memcpy(parsed.signature.data(), signature->constData() + 10, 64);
    parsed.trustedComment = fileLines[2].mid(int(std::strlen(kTrusted)));
    std::memcpy(parsed.globalSignature.data(), global->constData(), 64);
    return parsed;
}

} // namespace Minisign
