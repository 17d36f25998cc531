#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// Device tokens and access tokens of the demo service.
//
// A sign-in opens a session and hands out its first device token. Each exchange rotates it: the answer carries a
// new device token and the old one stops working (a second use answers 401 "device_token_reused"). Access tokens
// are HS256 JWTs with a real `exp`; they are checked by signature, expiry and against the session, so revoking a
// device token also ends the access tokens that came from it. Every method is thread-safe.
class TokenStore
{
public:
    struct ExchangeResult
    {
        bool ok = false;
        std::string message; // set when !ok: "device_token_…" or a plain reason
        std::string accessToken;
        std::string deviceToken;
        int64_t expiresAtMs = 0;
    };

    struct AccessCheck
    {
        bool ok = false;
        std::string message; // why it was refused
        std::string userId;
    };

    explicit TokenStore(int accessLifetimeSeconds);

    std::string issueDeviceToken(const std::string &userId);
    ExchangeResult exchange(const std::string &userId, const std::string &deviceToken);
    // An access token for tests that skip the exchange; it belongs to a fresh session of the user.
    ExchangeResult issueAccessToken(const std::string &userId, std::optional<int> lifetimeSeconds);
    AccessCheck checkAccessToken(const std::string &token) const;

    // Revokes the session the device token belongs to (any token of its rotation chain). Returns 1 or 0.
    int revokeDeviceToken(const std::string &deviceToken);
    int revokeUser(const std::string &userId);
    // Access tokens issued so far stop working; later ones are not affected. Returns how many were live.
    int expireAccessTokens(const std::optional<std::string> &userId);

    void setAccessLifetimeSeconds(int seconds);
    int accessLifetimeSeconds() const;
    void reset();

private:
    enum class DeviceState
    {
        Current,
        Rotated,
    };

    struct DeviceToken
    {
        std::string sessionId;
        DeviceState state = DeviceState::Current;
    };

    struct Session
    {
        std::string userId;
        bool revoked = false;
    };

    struct AccessToken
    {
        std::string sessionId;
        int64_t expiresAtMs = 0;
        bool forcedExpired = false;
    };

    std::string newSessionLocked(const std::string &userId);
    ExchangeResult mintAccessLocked(const std::string &sessionId, int lifetimeSeconds);

    mutable std::mutex m_mutex;
    std::string m_signingKey;
    int m_lifetimeSeconds;
    std::map<std::string, DeviceToken> m_deviceTokens;
    std::map<std::string, Session> m_sessions;
    std::map<std::string, AccessToken> m_accessTokens; // by jti
};
