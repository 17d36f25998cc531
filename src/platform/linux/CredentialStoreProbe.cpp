#include "platform/CredentialStoreProbe.h"

#include <QDBusConnection>
#include <QDBusMessage>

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

std::optional<QString> CredentialStoreProbe::missingCredentialStore()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("no credential store available: no session bus");
    if (!busKnows(bus, QStringLiteral("ListNames")) && !busKnows(bus, QStringLiteral("ListActivatableNames")))
        return QStringLiteral("no credential store available: no Secret Service on the session bus");
    return std::nullopt;
}
