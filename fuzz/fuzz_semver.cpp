// Version precedence: two versions cut from the input compare as a total order would (reflexive, antisymmetric),
// and build metadata never changes the order.

#include "FuzzCheck.h"

#include "updater/SemVer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype bar = input.indexOf(QLatin1Char('|'));
    const QString left = bar < 0 ? input : input.first(bar);
    const QString right = bar < 0 ? QString() : input.sliced(bar + 1);

    const auto a = SemVer::parse(left);
    const auto b = SemVer::parse(right);
    if (a) {
        FUZZ_CHECK(SemVer::compare(*a, *a) == 0);
        if (!left.contains(QLatin1Char('+'))) {
            // White space around a version is tolerated, so the metadata goes after the trimmed text.
            const auto withBuild = SemVer::parse(left.trimmed() + QStringLiteral("+build.1"));
            FUZZ_CHECK(withBuild && SemVer::compare(*a, *withBuild) == 0);
        }
    }
    if (a && b) {
        const int ab = SemVer::compare(*a, *b);
        const int ba = SemVer::compare(*b, *a);
        FUZZ_CHECK((ab > 0) == (ba < 0) && (ab == 0) == (ba == 0));
    }
    return 0;
}
