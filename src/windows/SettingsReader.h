#pragma once

#include <QJsonValue>

class KeyValueStore;

/// The one preference the host reads from the page's settings record: whether the widget window starts hidden from
/// screen capture. The read goes through the same store instance the page writes through, so a change that is not
/// saved yet counts. Anything but a boolean there (no file, no "settings", not an object, a string) means protected.
namespace SettingsReader {

inline constexpr const char* fileName = "settings.json";

bool widgetCaptureProtection(KeyValueStore& store);
/// The same rule on the value stored under the key "settings".
bool widgetCaptureProtectionFrom(const QJsonValue& settings);

} // namespace SettingsReader
