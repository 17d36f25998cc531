// The text of a minisign public key and signature, in every form the settings and the manifest hand over. Reading
// never crashes, whatever is accepted has the exact sizes the check needs and a one-line trusted comment, and a
// release comment passes only when it names exactly the expected version and platform.

#include "FuzzCheck.h"

#include "updater/MinisignFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const auto key = Minisign::parsePublicKey(text);
    if (const auto* parsed = std::get_if<Minisign::PublicKey>(&key))
        FUZZ_CHECK(Minisign::keyIdText(parsed->keyId).size() == 16);
    else
        FUZZ_CHECK(!std::get<QString>(key).isEmpty());

    const auto signature = Minisign::parseSignature(text);
    if (const auto* parsed = std::get_if<Minisign::Signature>(&signature)) {
        FUZZ_CHECK(!parsed->trustedComment.contains('\n'));
        FUZZ_CHECK(parsed->trustedComment.size() < text.toUtf8().size());
        // A release comment is accepted only when it names exactly this version and platform.
        const QString version = QStringLiteral("1.2.3");
        const QString platform = QStringLiteral("linux-x86_64");
        const bool accepted = !Minisign::checkReleaseComment(parsed->trustedComment, version, platform);
        FUZZ_CHECK(accepted == (parsed->trustedComment == Minisign::releaseComment(version, platform)));
    } else {
        FUZZ_CHECK(!std::get<QString>(signature).isEmpty());
    }
    return 0;
}
