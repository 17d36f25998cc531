// The sign-in listener's request line. An accepted callback target is a run of the first line's own text without
// white space, holds a query with both parameters, and is never longer than what was received; the first line
// never reaches past the first line feed.

#include "FuzzCheck.h"

#include "auth_bridge/RequestLine.h"

#include <QUrlQuery>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray received(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString line = RequestLine::firstLine(received);
    FUZZ_CHECK(!line.contains(QLatin1Char('\n')));
    FUZZ_CHECK(line.size() <= received.size());

    if (const auto target = RequestLine::target(line)) {
        FUZZ_CHECK(!target->isEmpty());
        FUZZ_CHECK(line.contains(*target));
        for (const QChar c : *target)
            FUZZ_CHECK(!c.isSpace());
    }

    const auto callback = RequestLine::callbackTarget(received);
    if (callback) {
        FUZZ_CHECK(received.contains('\n'));
        FUZZ_CHECK(callback->size() <= received.size());
        FUZZ_CHECK(line.contains(*callback));
        const qsizetype question = callback->indexOf(QLatin1Char('?'));
        FUZZ_CHECK(question >= 0);
        const QUrlQuery query(callback->mid(question + 1));
        FUZZ_CHECK(!query.queryItemValue(QStringLiteral("device_token")).isEmpty());
        FUZZ_CHECK(!query.queryItemValue(QStringLiteral("user_id")).isEmpty());
    }
    return 0;
}
