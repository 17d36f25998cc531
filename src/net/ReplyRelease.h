#pragma once

class QNetworkReply;

/// Ends a streamed reply that is no longer wanted: aborts it if it still runs, then deletes it. Callers are often
/// inside the reply's own signals, where an abort makes QNetworkReply report twice, so both happen on the next turn
/// of the reply's event loop. The caller disconnects from the reply first, so nothing reaches it meanwhile.
void abortAndDeleteLater(QNetworkReply* reply);
