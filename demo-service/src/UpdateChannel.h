#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

// What the demo service offers the program's updater: a manifest and a payload signed with the development key
// made at build time, and the broken variants tests need. The files come from one directory:
//   payload          the new program (a build of Halvern that reports another version)
//   payload.version  the version it reports
//   payload.minisig  its signature by the development key
//   payload.other-key.minisig   its signature by a key the program does not trust
class UpdateChannel
{
public:
    enum class Mode
    {
        None,          // the manifest offers an older version: no update
        Available,     // a good update
        Tampered,      // the payload served differs from the signed one by one byte
        WrongKey,      // the signature is by another key
        BadUrl,        // the manifest's URL is not https
        NotJson,       // the manifest is not JSON
        MissingFields, // the manifest has no signature
        Half,          // the download stops half-way
        Slow,          // the download comes in small pieces with pauses (for the progress display)
        NotExecutable, // the payload is a signed text file
    };

    explicit UpdateChannel(std::string directory);

    // POST /__control/update {"mode": "...", "version": "...", "pieceDelayMs": n}; GET answers the same shape.
    nlohmann::json configure(const nlohmann::json &options);
    nlohmann::json describe() const;
    void reset();

    struct Manifest
    {
        std::string contentType;
        std::string body;
    };
    Manifest manifest(const std::string &baseUrl);

    struct Payload
    {
        std::shared_ptr<const std::string> bytes;
        Mode mode;
        int pieceDelayMs;
    };
    // Counts the download; throws HttpError(404) when there is no payload to serve.
    Payload payload();

private:
    struct Files
    {
        std::shared_ptr<const std::string> payload;
        std::shared_ptr<const std::string> notExecutable;
        std::string version;
        std::string signature;
        std::string otherKeySignature;
        std::string notExecutableSignature;
    };
    const Files &files(); // read once, on first use

    const std::string m_directory;
    mutable std::mutex m_mutex;
    std::optional<Files> m_files;
    Mode m_mode = Mode::None;
    std::optional<std::string> m_version; // a manifest version other than the payload's
    int m_pieceDelayMs = 150;
    int m_downloads = 0;
};
