// The update manifest. An accepted manifest always names a parseable version, a non-empty signature and a source
// the program may fetch from (HTTPS, or plain HTTP to this machine only); the first input line picks the platform.

#include "FuzzCheck.h"

#include "updater/UpdateManifest.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lf = input.indexOf('\n');
    const QString platform = lf < 0 ? QStringLiteral("linux-x86_64") : QString::fromUtf8(input.first(lf));
    const QByteArray json = lf < 0 ? input : input.sliced(lf + 1);

    const auto parsed = UpdateManifest::parse(json, platform);
    if (const QString* error = std::get_if<QString>(&parsed)) {
        FUZZ_CHECK(!error->isEmpty());
        return 0;
    }
    const UpdateManifest& manifest = std::get<UpdateManifest>(parsed);
    FUZZ_CHECK(SemVer::parse(manifest.version).has_value());
    FUZZ_CHECK(SemVer::compare(manifest.semVer, *SemVer::parse(manifest.version)) == 0);
    FUZZ_CHECK(!manifest.signature.trimmed().isEmpty());
    FUZZ_CHECK(manifest.url.isValid());
    FUZZ_CHECK(UpdateManifest::isAllowedSource(manifest.url));
    const QString scheme = manifest.url.scheme();
    FUZZ_CHECK(scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    if (scheme == QLatin1String("http")) {
        const QString host = manifest.url.host();
        FUZZ_CHECK(host == QLatin1String("localhost") || host == QLatin1String("::1") ||
                   host.startsWith(QLatin1String("127.")) || host.startsWith(QLatin1String("::ffff:127.")));
    }
    return 0;
}
