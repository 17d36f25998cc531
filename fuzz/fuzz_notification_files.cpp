// The seen store and the intent queue as read from disk. Whatever a file holds, reading gives either nothing or
// records that write back to a file that reads as the same records.

#include "FuzzCheck.h"

#include "notification/intents/IntentQueue.h"
#include "notification/intents/SeenStore.h"

#include <cstddef>
#include <cstdint>

namespace {

bool sameRecords(const QList<SeenStore::Record>& a, const QList<SeenStore::Record>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].notificationId != b[i].notificationId || a[i].seenAtMs != b[i].seenAtMs)
            return false;
    }
    return true;
}

bool sameIntents(const QList<NotificationIntent>& a, const QList<NotificationIntent>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].toJson() != b[i].toJson())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));

    const QList<SeenStore::Record> records = SeenStore::parseRecords(json);
    FUZZ_CHECK(sameRecords(SeenStore::parseRecords(SeenStore::toJson(records)), records));

    const QList<NotificationIntent> intents = IntentQueue::parseIntents(json);
    FUZZ_CHECK(sameIntents(IntentQueue::parseIntents(IntentQueue::toJson(intents)), intents));
    return 0;
}
