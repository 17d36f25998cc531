#include "platform/win/WinPlatform.h"

#include <QDir>
#include <QWidget>

#include <string>

#include <windows.h>

namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kApprovedKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr const wchar_t* kValueName = L"Halvern";
constexpr DWORD kExcludeFromCapture = 0x11; // WDA_EXCLUDEFROMCAPTURE
constexpr DWORD kNoAffinity = 0x00;         // WDA_NONE
constexpr const char* kCaptureProtectedProperty = "halvernCaptureProtected";

QString systemErrorText(DWORD code)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    const QString text = length && buffer ? QString::fromWCharArray(buffer, int(length)).trimmed()
                                          : QStringLiteral("system error %1").arg(code);
    LocalFree(buffer);
    return text;
}

} // namespace

std::unique_ptr<PlatformIntegration> PlatformIntegration::create()
{
    return std::make_unique<WinPlatform>();
}

std::optional<QString> WinPlatform::registerLoginItem(const QString& programPath, const QStringList& arguments)
{
    // The path is quoted so that a path with spaces cannot be read as a different program.
    QString command = QLatin1Char('"') + QDir::toNativeSeparators(programPath) + QLatin1Char('"');
    for (const QString& argument : arguments)
        command += QLatin1Char(' ') + argument;
    const std::wstring data = command.toStdWString();
    LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName, REG_SZ, data.c_str(),
                                     DWORD((data.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS)
        return systemErrorText(DWORD(status));
    // Task Manager's start-up switch: 12 bytes whose first byte 2 means enabled.
    const BYTE enabled[12] = {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    status = RegSetKeyValueW(HKEY_CURRENT_USER, kApprovedKey, kValueName, REG_BINARY, enabled, DWORD(sizeof(enabled)));
    if (status != ERROR_SUCCESS)
        return systemErrorText(DWORD(status));
    return std::nullopt;
}

std::optional<QString> WinPlatform::setCaptureProtected(QWidget* window, bool protect)
{
    if (!window)
        return QStringLiteral("window not found");
    // The affinity lives on the HWND, which a window flag change replaces; the request is kept on the widget so it
    // can be applied to the new one.
    window->setProperty(kCaptureProtectedProperty, protect);
    const HWND handle = reinterpret_cast<HWND>(window->winId());
    if (!SetWindowDisplayAffinity(handle, protect ? kExcludeFromCapture : kNoAffinity))
        return systemErrorText(GetLastError());
    return std::nullopt;
}

bool WinPlatform::isCaptureProtected(const QWidget* window) const
{
    return window && window->property(kCaptureProtectedProperty).toBool();
}

std::optional<QString> WinPlatform::showNotification(const QString& title, const QString& body)
{
    Q_UNUSED(title)
    Q_UNUSED(body)
    // Toasts (with their button and callbacks) come with the notification work; until then say so.
    return QStringLiteral("desktop notifications are not available in this build");
}

void WinPlatform::showToast(const Toast& toast, std::function<void(const QString& error)> failed)
{
    Q_UNUSED(toast)
    // The WinRT toast (AUMID registration, one button with the argument "open", Activated and Dismissed) is not
    // built yet; the caller falls back to the tray's plain notification.
    failed(QStringLiteral("toast notifications are not available in this build"));
}
