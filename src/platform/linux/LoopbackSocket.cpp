#include "platform/LoopbackSocket.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kBacklog = 128;

using NativeSocket = int;
int lastError()
{
    return errno;
}
QString errorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
void ensureStarted() {}

NativeSocket native(LoopbackSocket::Handle handle)
{
    return static_cast<NativeSocket>(handle);
}

} // namespace

LoopbackSocket::Bound LoopbackSocket::listenOnLoopback()
{
    ensureStarted();
    const auto s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return {std::nullopt, errorText(lastError())};
    const Handle handle = static_cast<Handle>(s);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0; // the system picks a free port
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(s, kBacklog) != 0) {
        const int code = lastError();
        close(handle);
        return {std::nullopt, errorText(code)};
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        const int code = lastError();
        close(handle);
        return {std::nullopt, errorText(code)};
    }
    return {Listener{handle, ntohs(bound.sin_port)}, {}};
}

LoopbackSocket::Wait LoopbackSocket::waitReadable(Handle handle, int timeoutMs)
{
    for (;;) {
        pollfd entry{native(handle), POLLIN, 0};
        const int n = ::poll(&entry, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Wait::Failed;
        return n == 0 ? Wait::TimedOut : Wait::Ready;
    }
}

LoopbackSocket::Handle LoopbackSocket::accept(Handle listener)
{
    for (;;) {
        const auto s = ::accept4(native(listener), nullptr, nullptr, SOCK_CLOEXEC);
        if (s >= 0)
            return static_cast<Handle>(s);
        if (errno != EINTR)
            return invalid;
    }
}

qint64 LoopbackSocket::receive(Handle connection, char* buffer, qint64 max)
{
    for (;;) {
        const auto n = ::recv(native(connection), buffer, int(max), 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

bool LoopbackSocket::sendAll(Handle connection, const QByteArray& bytes)
{
    constexpr int flags = MSG_NOSIGNAL;
    qint64 sent = 0;
    while (sent < bytes.size()) {
        const auto n = ::send(native(connection), bytes.constData() + sent, int(bytes.size() - sent), flags);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        sent += n;
    }
    return true;
}

void LoopbackSocket::interrupt(Handle handle)
{
    ::shutdown(native(handle), SHUT_RDWR);
}

void LoopbackSocket::close(Handle handle)
{
    if (handle == invalid)
        return;
    ::close(native(handle));
}
