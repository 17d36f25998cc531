#include "net/ReplyRelease.h"

#include <QMetaObject>
#include <QNetworkReply>

void abortAndDeleteLater(QNetworkReply* reply)
{
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            if (reply->isRunning())
                reply->abort();
            reply->deleteLater();
        },
        Qt::QueuedConnection);
}
