#include "net/NetworkThread.h"

#include <QNetworkAccessManager>

NetworkThread::NetworkThread(QObject* parent)
    : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("network"));
    // Created here without a parent, then moved: the context and the manager must live on the network thread.
    m_context = new QObject;
    m_manager = new QNetworkAccessManager(m_context);
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

NetworkThread::~NetworkThread()
{
    stop();
}

void NetworkThread::stop()
{
    if (!m_thread.isRunning())
        return;
    // Destroy the context (and with it the manager and every child stream) on its own thread, then end the loop.
    QObject* context = m_context;
    QMetaObject::invokeMethod(context, [context] { delete context; }, Qt::BlockingQueuedConnection);
    m_context = nullptr;
    m_manager = nullptr;
    m_thread.quit();
    m_thread.wait();
}
