#pragma once

#include <QObject>

class QSocketNotifier;

/// The system's requests to end the program (SIGTERM, SIGINT and SIGHUP on Linux) end it like "Quit" does (pending
/// store changes written, the single-instance lock released) instead of killing it mid-write. One implementation per
/// OS, in linux/ and win/; on Linux the handler only writes to a socket pair, which the event loop reads.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    /// Installs the handlers. Answers false when they cannot be installed (the requests then keep their default).
    bool install();

Q_SIGNALS:
    void terminationRequested(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
};
