/*
 * Keeps sign-in state in memory under one mutex: sessions, the rotating device tokens tied to
 * them, and signed access tokens recorded by their jti. A device token is exchanged once for a new
 * device token plus an access token on the same session. Revoking marks the session, which blocks
 * every token that points at it. An access token passes only with both a matching HMAC signature
 * and a live record, and the methods ending in Locked expect the caller to hold m_mutex already.
 */
#include "TokenStore.h"

#include "Clock.h"
#include "Crypto.h"

#include <nlohmann/json.hpp>

// The signing key lasts as long as the object and survives reset, so tokens from before a reset
// still pass the signature check and fail only on the jti lookup.
TokenStore::TokenStore(int accessLifetimeSeconds)
    : m_signingKey(Crypto::randomHex(32))
    , m_lifetimeSeconds(accessLifetimeSeconds)
{
}

std::string TokenStore::newSessionLocked(const std::string &userId)
{
    std::string sessionId = "ses_" + Crypto::randomHex(8);
    // Every token record stores a session id, and the m_sessions.at lookups elsewhere rely on that
    // session still being present.
    m_sessions[sessionId] = Session{userId, false};
    return sessionId;
}

std::string TokenStore::issueDeviceToken(const std::string &userId)
{
    std::lock_guard lock(m_mutex);
    std::string token = "dvt_" + Crypto::randomHex(24);
    m_deviceTokens[token] = DeviceToken{newSessionLocked(userId), DeviceState::Current};
    return token;
}

TokenStore::ExchangeResult TokenStore::mintAccessLocked(const std::string &sessionId, int lifetimeSeconds)
{
    const Session &session = m_sessions.at(sessionId);
    int64_t nowMs = Clock::nowMs();
    // Times are cut to whole seconds. At nowMs 5,000,999 and a 900 s lifetime, iat is 5000 and exp
    // is 5900, so the stored expiry is 5,900,000 ms, just under 900 s from now.
    int64_t issuedAt = nowMs / 1000;
    int64_t expiresAt = issuedAt + lifetimeSeconds;
    std::string jti = Crypto::randomHex(12);

    nlohmann::json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    nlohmann::json payload = {{"sub", session.userId}, {"sid", sessionId}, {"iat", issuedAt},
                              {"exp", expiresAt},      {"jti", jti},       {"iss", "halvern-demo-service"}};
    std::string signingInput = Crypto::base64Url(header.dump()) + "." + Crypto::base64Url(payload.dump());
    std::string token = signingInput + "." + Crypto::base64Url(Crypto::hmacSha256(m_signingKey, signingInput));

    m_accessTokens[jti] = AccessToken{sessionId, expiresAt * 1000, false};
    ExchangeResult result;
    result.ok = true;
    result.accessToken = token;
    result.expiresAtMs = expiresAt * 1000;
    return result;
}

TokenStore::ExchangeResult TokenStore::exchange(const std::string &userId, const std::string &deviceToken)
{
    std::lock_guard lock(m_mutex);
    ExchangeResult refused;
    auto it = m_deviceTokens.find(deviceToken);
    if (it == m_deviceTokens.end()) {
        refused.message = "device_token_invalid";
        return refused;
    }
    // The checks run in this order, so a rotated token on a revoked session reports
    // device_token_revoked, not device_token_reused.
    Session &session = m_sessions.at(it->second.sessionId);
    if (session.revoked) {
        refused.message = "device_token_revoked";
        return refused;
    }
    if (it->second.state == DeviceState::Rotated) {
        refused.message = "device_token_reused";
        return refused;
    }
    if (session.userId != userId) {
        refused.message = "device_token_user_mismatch";
        return refused;
    }

    // The old token is kept as Rotated instead of being erased, so presenting it again is told
    // apart from an unknown token; the new token continues the same session.
    it->second.state = DeviceState::Rotated;
    std::string next = "dvt_" + Crypto::randomHex(24);
    m_deviceTokens[next] = DeviceToken{it->second.sessionId, DeviceState::Current};
    ExchangeResult result = mintAccessLocked(it->second.sessionId, m_lifetimeSeconds);
    result.deviceToken = next;
    return result;
}

TokenStore::ExchangeResult TokenStore::issueAccessToken(const std::string &userId, std::optional<int> lifetimeSeconds)
{
    std::lock_guard lock(m_mutex);
    return mintAccessLocked(newSessionLocked(userId), lifetimeSeconds.value_or(m_lifetimeSeconds));
}

TokenStore::AccessCheck TokenStore::checkAccessToken(const std::string &token) const
{
    AccessCheck check;
    size_t firstDot = token.find('.');
    size_t secondDot = firstDot == std::string::npos ? std::string::npos : token.find('.', firstDot + 1);
    if (secondDot == std::string::npos || token.find('.', secondDot + 1) != std::string::npos) {
        check.message = "access_token_invalid";
        return check;
    }
    // The signature covers the first two segments exactly as received, and the payload is decoded
    // only after it matches.
    std::string signingInput = token.substr(0, secondDot);
    bool decoded = false;
    std::string signature = Crypto::base64UrlDecode(token.substr(secondDot + 1), &decoded);
    if (!decoded || !Crypto::equalConstantTime(signature, Crypto::hmacSha256(m_signingKey, signingInput))) {
        check.message = "access_token_invalid";
        return check;
    }
    std::string payloadText = Crypto::base64UrlDecode(token.substr(firstDot + 1, secondDot - firstDot - 1), &decoded);
    nlohmann::json payload = nlohmann::json::parse(payloadText, nullptr, false);
    // With the false argument, a parse failure returns a discarded value instead of throwing, and
    // is_object rejects that value.
    if (!decoded || !payload.is_object() || !payload.contains("jti") || !payload["jti"].is_string()) {
        check.message = "access_token_invalid";
        return check;
    }

    // The lock is taken only for the record lookup; the work above reads nothing shared except the
    // key, which is not reassigned after construction.
    std::lock_guard lock(m_mutex);
    auto it = m_accessTokens.find(payload["jti"].get<std::string>());
    if (it == m_accessTokens.end()) {
        // Signed by us but issued before a reset: as good as unknown.
        check.message = "access_token_invalid";
        return check;
    }
    const Session &session = m_sessions.at(it->second.sessionId);
    if (session.revoked) {
        check.message = "session_revoked";
        return check;
    }
    if (it->second.forcedExpired || Clock::nowMs() >= it->second.expiresAtMs) {
        check.message = "access_token_expired";
        return check;
    }
    check.ok = true;
    check.userId = session.userId;
    return check;
}

int TokenStore::revokeDeviceToken(const std::string &deviceToken)
{
    std::lock_guard lock(m_mutex);
    auto it = m_deviceTokens.find(deviceToken);
    if (it == m_deviceTokens.end())
        return 0;
    Session &session = m_sessions.at(it->second.sessionId);
    // Revoking acts on the session, so it also shuts out the rotated successors and every access
    // token minted on it; a second revoke returns 0.
    if (session.revoked)
        return 0;
    session.revoked = true;
    return 1;
}

int TokenStore::revokeUser(const std::string &userId)
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (auto &[id, session] : m_sessions) {
        // Counts sessions newly revoked, not tokens.
        if (session.userId == userId && !session.revoked) {
            session.revoked = true;
            ++count;
        }
    }
    return count;
}

int TokenStore::expireAccessTokens(const std::optional<std::string> &userId)
{
    std::lock_guard lock(m_mutex);
    int64_t nowMs = Clock::nowMs();
    int count = 0;
    for (auto &[jti, token] : m_accessTokens) {
        if (userId && m_sessions.at(token.sessionId).userId != *userId)
            continue;
        // Every matching token is forced expired, but only those still live beforehand are
        // counted, so repeating the call returns 0.
        if (!token.forcedExpired && nowMs < token.expiresAtMs)
            ++count;
        token.forcedExpired = true;
    }
    return count;
}

void TokenStore::setAccessLifetimeSeconds(int seconds)
{
    std::lock_guard lock(m_mutex);
    // Only tokens minted after this call use the new lifetime; existing ones keep their stored
    // expiry.
    m_lifetimeSeconds = seconds;
}

int TokenStore::accessLifetimeSeconds() const
{
    std::lock_guard lock(m_mutex);
    return m_lifetimeSeconds;
}

void TokenStore::reset()
{
    std::lock_guard lock(m_mutex);
    m_deviceTokens.clear();
    m_sessions.clear();
    // All three maps are cleared together so no remaining token points at a missing session.
    m_accessTokens.clear();
}
