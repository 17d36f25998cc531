#pragma once

#include <QString>

#include <cstdio>

/// One diagnostic line "[notification] <text>" on standard error, flushed at once (the lines are read by people
/// and by tests watching a running program).
inline void notificationLog(const QString& text)
{
    const QByteArray line = QByteArrayLiteral("[notification] ") + text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}
