#pragma once

#include <QObject>
#include <QThread>

class QNetworkAccessManager;

/// The one network thread: its own event loop and the QNetworkAccessManager that every relayed stream and the
/// notification task use. Nothing blocks on it; work is posted to it with run().
class NetworkThread : public QObject
{
    Q_OBJECT

public:
    explicit NetworkThread(QObject* parent = nullptr);
    ~NetworkThread() override;

    /// A QObject living on the network thread: a context for queued calls and a parent for per-stream objects.
    QObject* context() const { return m_context; }
    /// Owned by the network thread; use it only from there.
    QNetworkAccessManager* manager() const { return m_manager; }

    /// Runs `fn` on the network thread (queued, in call order).
    template<typename Fn>
    void run(Fn&& fn)
    {
        QMetaObject::invokeMethod(m_context, std::forward<Fn>(fn), Qt::QueuedConnection);
    }

    /// Stops the loop and joins the thread; objects parented to context() are destroyed on it first.
    void stop();

private:
    QThread m_thread;
    QObject* m_context = nullptr;
    QNetworkAccessManager* m_manager = nullptr;
};
