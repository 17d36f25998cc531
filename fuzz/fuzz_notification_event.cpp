// The strict reader of one notification event. Whatever it accepts is JSON that Qt's reader takes as an object with
// the same four strings (it never invents or misreads a value), and whatever it refuses comes with a message.

#include "FuzzCheck.h"

#include "notification/stream/NotificationEvent.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto parsed = NotificationEvent::parse(text);
    if (const QString* error = std::get_if<QString>(&parsed)) {
        FUZZ_CHECK(!error->isEmpty());
        return 0;
    }
    const NotificationEvent& event = std::get<NotificationEvent>(parsed);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A number in a key we ignore is only checked for its form, not converted, so "1e999" passes here; Qt's reader
    // refuses numbers a double cannot hold. That is the one difference allowed.
    if (error.error == QJsonParseError::IllegalNumber)
        return 0;
    FUZZ_CHECK(error.error == QJsonParseError::NoError);
    FUZZ_CHECK(document.isObject());
    const QJsonObject object = document.object();
    FUZZ_CHECK(object.value(QStringLiteral("notificationId")).toString() == event.notificationId);
    FUZZ_CHECK(object.value(QStringLiteral("type")).toString() == event.type);
    FUZZ_CHECK(object.value(QStringLiteral("calendarEventId")).toString() == event.calendarEventId);
    FUZZ_CHECK(object.value(QStringLiteral("title")).toString() == event.title);
    return 0;
}
