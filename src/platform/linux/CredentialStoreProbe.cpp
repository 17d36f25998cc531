#include "platform/CredentialStoreProbe.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

namespace {

const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

bool busKnows(const QDBusConnection& bus, const QString& method)
{
    // A short, bounded question: a bus that does not answer quickly is treated as knowing the name, so the store
    // counts as failing (tokens stay in memory) rather than absent (tokens in the file).
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), method);
    const QDBusMessage answer = bus.call(ask, QDBus::Block, 1000);
    if (answer.type() != QDBusMessage::ReplyMessage)
        return true;
    return answer.arguments().value(0).toStringList().contains(kSecretService);
}

} // namespace

std::optional<QString> CredentialStoreProbe::missingSessionBus()
{
    const QString noBus = QStringLiteral("no credential store available: no session bus");
    // Where the D-Bus library looks for the user's bus: the address the session exports, else the bus socket of
    // the user's runtime directory. Past those it would start a bus for the X display (autolaunch), which is
    // nobody's session: never let the credential store cause that.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").trimmed();
    if (address.startsWith(QLatin1String("disabled:")))
        return noBus;
    if (!address.isEmpty())
        return std::nullopt;
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && QFileInfo(runtimeDir + QStringLiteral("/bus")).exists())
        return std::nullopt;
    return noBus;
}

std::optional<QString> CredentialStoreProbe::missingCredentialStore()
{
    if (const std::optional<QString> missing = missingSessionBus())
        return missing;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("no credential store available: no session bus");
    if (!busKnows(bus, QStringLiteral("ListNames")) && !busKnows(bus, QStringLiteral("ListActivatableNames")))
        return QStringLiteral("no credential store available: no Secret Service on the session bus");
    return std::nullopt;
}
