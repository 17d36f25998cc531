#pragma once

#include <QObject>

class QSocketNotifier;

/// SIGTERM, SIGINT and SIGHUP end the program like "Quit" does (pending store changes written, the single-instance
/// lock released) instead of killing it mid-write. The handler only writes to a socket pair; the event loop reads it.
class UnixSignals : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignals(QObject* parent = nullptr);
    ~UnixSignals() override;

    /// Installs the handlers. Answers false when the socket pair cannot be made (signals then keep their default).
    bool install();

Q_SIGNALS:
    void terminationRequested(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
};
