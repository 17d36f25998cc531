#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

// What the service received, kept for tests to read back through the control API: every request (except the
// control API's own), and the asks, shares and analytics events among them. Thread-safe; bounded.
class Journal
{
public:
    enum class Kind
    {
        Request,
        Ask,
        Share,
        Analytics,
    };

    // Returns the record's sequence number.
    uint64_t add(Kind kind, nlohmann::json record);
    // Records of `kind` with a sequence number above `since`; `path` (exact, or a prefix ending in "*") and
    // `method` narrow requests down.
    nlohmann::json list(Kind kind, uint64_t since, const std::optional<std::string> &path,
                        const std::optional<std::string> &method) const;
    // Sets `key` of the record numbered `seq` (if it is still kept): a stream's record learns what it delivered
    // after the request itself was journaled.
    void update(Kind kind, uint64_t seq, const std::string &key, nlohmann::json value);
    void clear();

private:
    mutable std::mutex m_mutex;
    uint64_t m_sequence = 0;
    std::deque<nlohmann::json> m_records[4];
};
