#include "platform/LoopbackSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

constexpr int kBacklog = 128;

using NativeSocket = SOCKET;
int lastError()
{
    return WSAGetLastError();
}
QString errorText(int code)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   DWORD(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    const QString message =
        text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("socket error %1").arg(code);
    LocalFree(text);
    return message;
}
void ensureStarted()
{
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    Q_UNUSED(started)
}

NativeSocket native(LoopbackSocket::Handle handle)
{
    return static_cast<NativeSocket>(handle);
}

} // namespace

LoopbackSocket::Bound LoopbackSocket::listenOnLoopback()
{
    ensureStarted();
    const auto s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET)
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
    WSAPOLLFD entry{native(handle), POLLRDNORM, 0};
    const int n = ::WSAPoll(&entry, 1, timeoutMs);
    if (n < 0)
        return Wait::Failed;
    return n == 0 ? Wait::TimedOut : Wait::Ready;
}

LoopbackSocket::Handle LoopbackSocket::accept(Handle listener)
{
    const auto s = ::accept(native(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET)
        return invalid;
    // Accepted sockets take the listener's attributes; say it again rather than rely on that.
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return static_cast<Handle>(s);
}

qint64 LoopbackSocket::receive(Handle connection, char* buffer, qint64 max)
{
    return ::recv(native(connection), buffer, int(max), 0);
}

bool LoopbackSocket::sendAll(Handle connection, const QByteArray& bytes)
{
    constexpr int flags = 0;
    qint64 sent = 0;
    while (sent < bytes.size()) {
        const auto n = ::send(native(connection), bytes.constData() + sent, int(bytes.size() - sent), flags);
        if (n < 0)
            return false;
        sent += n;
    }
    return true;
}

void LoopbackSocket::interrupt(Handle handle)
{
    // Ends a blocked receive. A blocked accept on Windows only ends with closesocket, which stays with the owner;
    // such a listener ends with the process.
    ::shutdown(native(handle), SD_BOTH);
}

void LoopbackSocket::close(Handle handle)
{
    if (handle == invalid)
        return;
    ::closesocket(native(handle));
}
