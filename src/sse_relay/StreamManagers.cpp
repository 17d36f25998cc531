#include "sse_relay/StreamManagers.h"

#include <QNetworkAccessManager>
#include <QUrl>

StreamManagers::StreamManagers(QObject* parent)
    : m_parent(parent)
{
}

QString StreamManagers::origin(const QUrl& url)
{
    const bool tls = url.scheme() == QLatin1String("https");
    return url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char(':') +
           QString::number(url.port(tls ? 443 : 80));
}

QNetworkAccessManager* StreamManagers::acquire(const QUrl& url)
{
    const QString key = origin(url);
    for (Slot& slot : m_slots) {
        const int running = slot.running.value(key, 0); // no entry is made for an origin the slot does not serve
        if (running < streamsPerOrigin) {
            slot.running.insert(key, running + 1);
            return slot.manager;
        }
    }
    Slot slot;
    slot.manager = new QNetworkAccessManager(m_parent);
    slot.running.insert(key, 1);
    m_slots.append(slot);
    return slot.manager;
}

void StreamManagers::release(QNetworkAccessManager* manager, const QUrl& url)
{
    const QString key = origin(url);
    for (Slot& slot : m_slots) {
        if (slot.manager != manager)
            continue;
        auto it = slot.running.find(key);
        if (it != slot.running.end() && --it.value() <= 0)
            slot.running.erase(it);
        break;
    }
    // A manager made for a burst of streams goes once it runs none; the first stays for the next stream.
    for (qsizetype i = m_slots.size() - 1; i >= 1; --i) {
        if (m_slots[i].running.isEmpty()) {
            m_slots[i].manager->deleteLater();
            m_slots.removeAt(i);
        }
    }
}

int StreamManagers::managerCount() const
{
    return int(m_slots.size());
}
