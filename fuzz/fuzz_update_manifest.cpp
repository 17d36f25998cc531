// The update manifest. An accepted manifest always names a parseable version, a non-empty signature and a source
// the program may fetch from (HTTPS, or plain HTTP to this machine only); the first input line picks the platform.

#include "FuzzCheck.h"

#include "updater/UpdateManifest.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

namespace {

// The oracle for "plain HTTP only to this machine" is the C library's own address parser, so that a fault in the
// program's rule cannot also hide in the check: the host must be "localhost" or an address literal that inet_pton
// reads as 127.0.0.0/8, ::1, or 127.0.0.0/8 mapped into IPv6. Anything else (a name such as 127.0.0.1.example.com
// that a resolver could send anywhere) is not this machine.
bool isThisMachine(const QString& host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return reinterpret_cast<const unsigned char*>(&v4)[0] == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

} // namespace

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
    const QString scheme = manifest.url.scheme();
    FUZZ_CHECK(scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    if (scheme == QLatin1String("http")) {
        FUZZ_CHECK(isThisMachine(manifest.url.host()));
    }
    return 0;
}
