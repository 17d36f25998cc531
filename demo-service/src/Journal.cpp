/*
 * Stores journal records per kind in bounded deques, stamping each with a sequence number shared
 * across all kinds. Callers list, patch or clear them under one mutex. Because the numbers are
 * global, one kind's records carry increasing numbers with gaps.
 */
#include "Journal.h"

namespace {

constexpr size_t maxRecords = 5000;

bool pathMatches(const std::string &pattern, const std::string &path)
{
    if (!pattern.empty() && pattern.back() == '*')
        return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == path;
}

} // namespace

uint64_t Journal::add(Kind kind, nlohmann::json record)
{
    std::lock_guard lock(m_mutex);
    record["seq"] = ++m_sequence;
    auto &records = m_records[static_cast<int>(kind)];
    records.push_back(std::move(record));
    // Once a kind holds more than 5000 records its oldest is dropped, so list and update can miss
    // early numbers.
    if (records.size() > maxRecords)
        records.pop_front();
    return m_sequence;
}

nlohmann::json Journal::list(Kind kind, uint64_t since, const std::optional<std::string> &path,
                             const std::optional<std::string> &method) const
{
    std::lock_guard lock(m_mutex);
    nlohmann::json items = nlohmann::json::array();
    for (const nlohmann::json &record : m_records[static_cast<int>(kind)]) {
        // Records at or below since are skipped, so passing the last number seen returns only
        // newer ones.
        if (record.value("seq", uint64_t(0)) <= since)
            continue;
        if (path && !pathMatches(*path, record.value("path", "")))
            continue;
        if (method && record.value("method", "") != *method)
            continue;
        items.push_back(record);
    }
    return items;
}

void Journal::update(Kind kind, uint64_t seq, const std::string &key, nlohmann::json value)
{
    std::lock_guard lock(m_mutex);
    auto &records = m_records[static_cast<int>(kind)];
    // Updates are for open streams, so the record is near the end.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        uint64_t recordSeq = it->value("seq", uint64_t(0));
        if (recordSeq == seq) {
            (*it)[key] = std::move(value);
            return;
        }
        // Numbers only fall while scanning backward, so once one is below seq the record is gone
        // and nothing changes.
        if (recordSeq < seq)
            return;
    }
}

void Journal::clear()
{
    std::lock_guard lock(m_mutex);
    for (auto &records : m_records)
        records.clear();
}
