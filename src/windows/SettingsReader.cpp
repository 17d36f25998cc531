/*
 * Reads whether the widget starts hidden from screen capture; any stored value that is not a
 * boolean counts as protected.
 */
#include "windows/SettingsReader.h"

#include "store/KeyValueStore.h"
#include "store/StoreFile.h"

#include <QJsonObject>

namespace SettingsReader {

bool widgetCaptureProtectionFrom(const QJsonValue& settings)
{
    if (!settings.isObject())
        return true;
    const QJsonValue value = settings.toObject().value(QStringLiteral("widgetScreenCaptureProtection"));
    return value.isBool() ? value.toBool() : true;
}

bool widgetCaptureProtection(KeyValueStore& store)
{
    StoreFile* file = store.file(QString::fromLatin1(fileName));
    // No settings file in the store yet also means protected.
    if (!file)
        return true;
    return widgetCaptureProtectionFrom(file->get(QStringLiteral("settings")));
}

} // namespace SettingsReader
