/*
 * Serves a configurable update offer. configure picks one of the Mode values, and manifest and
 * payload then answer with a good or deliberately broken manifest and file, both built from one
 * directory. The directory's files are read on the first call that needs them and cached for the
 * object's life, so later changes on disk are not seen and reset does not reread them. Every
 * public method holds m_mutex; files() takes no lock itself and is only called under it. Each
 * payload call raises the download count, which configure and describe report.
 */
#include "UpdateChannel.h"

#include "HttpError.h"
#include "JsonBody.h"

#include <array>
#include <fstream>
#include <sstream>
#include <utility>

using json = nlohmann::json;

namespace {

// Maps each Mode to its name in the control API. configure looks modes up by name here and
// modeName looks them up by value, so a new Mode needs a row here and a larger array size.
const std::array<std::pair<UpdateChannel::Mode, const char *>, 10> kModes = {{
    {UpdateChannel::Mode::None, "none"},
    {UpdateChannel::Mode::Available, "available"},
    {UpdateChannel::Mode::Tampered, "tampered"},
    {UpdateChannel::Mode::WrongKey, "wrong-key"},
    {UpdateChannel::Mode::BadUrl, "bad-url"},
    {UpdateChannel::Mode::NotJson, "not-json"},
    {UpdateChannel::Mode::MissingFields, "missing-fields"},
    {UpdateChannel::Mode::Half, "half"},
    {UpdateChannel::Mode::Slow, "slow"},
    {UpdateChannel::Mode::NotExecutable, "not-executable"},
}};

// Linear search over kModes; a value missing from the table falls back to "none".
const char *modeName(UpdateChannel::Mode mode)
{
    for (const auto &[m, name] : kModes)
        if (m == mode)
            return name;
    return "none";
}

// Reads the whole file as bytes and returns nullopt only when it cannot be opened, so an empty
// file gives an empty string, not nullopt.
std::optional<std::string> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Standard base64 with '=' padding. Each full three-byte group becomes four characters; a one-byte
// tail gives two characters and "==", a two-byte tail three characters and "=". Example: 4 input
// bytes make one group plus a one-byte tail, 8 characters in all.
std::string base64(const std::string &bytes)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += {table[n >> 18], table[(n >> 12) & 63], table[(n >> 6) & 63], table[n & 63]};
    }
    if (i + 1 == bytes.size()) {
        unsigned n = (unsigned char)bytes[i] << 16;
        out += {table[n >> 18], table[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {table[n >> 18], table[(n >> 12) & 63], table[(n >> 6) & 63], '='};
    }
    return out;
}

} // namespace

UpdateChannel::UpdateChannel(std::string directory)
    : m_directory(std::move(directory))
{
}

// Loads the directory once. A missing payload or not-executable file leaves its pointer null, and
// a missing text file leaves an empty string. Call only with m_mutex held.
const UpdateChannel::Files &UpdateChannel::files()
{
    if (m_files)
        return *m_files;
    Files f;
    const std::string dir = m_directory + "/";
    if (auto payload = readFile(dir + "payload"))
        f.payload = std::make_shared<const std::string>(std::move(*payload));
    if (auto text = readFile(dir + "not-executable"))
        f.notExecutable = std::make_shared<const std::string>(std::move(*text));
    f.version = readFile(dir + "payload.version").value_or("");
    // Strips trailing line endings, so a version file holding "1.2.3\n" reports "1.2.3".
    while (!f.version.empty() && (f.version.back() == '\n' || f.version.back() == '\r'))
        f.version.pop_back();
    f.signature = readFile(dir + "payload.minisig").value_or("");
    f.otherKeySignature = readFile(dir + "payload.other-key.minisig").value_or("");
    f.notExecutableSignature = readFile(dir + "not-executable.minisig").value_or("");
    m_files = std::move(f);
    return *m_files;
}

json UpdateChannel::configure(const json &options)
{
    std::lock_guard lock(m_mutex);
    // An unknown mode name throws 400 before anything changes. Fields are applied in order,
    // though, so a bad pieceDelayMs after a good mode still leaves the new mode stored.
    if (auto mode = JsonBody::optionalString(options, "mode")) {
        bool known = false;
        for (const auto &[m, name] : kModes) {
            if (*mode == name) {
                m_mode = m;
                known = true;
            }
        }
        if (!known)
            throw HttpError(400, "Unknown update mode " + *mode);
    }
    // A version key that is present but not a string, such as null, clears the override, so the
    // payload's own version is used again.
    if (options.contains("version"))
        m_version = options["version"].is_string() ? std::optional(options["version"].get<std::string>())
                                                   : std::nullopt;
    if (auto delay = JsonBody::optionalInteger(options, "pieceDelayMs")) {
        if (*delay < 0 || *delay > 10000)
            throw HttpError(400, "Field pieceDelayMs must be between 0 and 10000");
        m_pieceDelayMs = static_cast<int>(*delay);
    }
    // Every mode except None needs the payload file. This check runs after the mode is stored, so
    // a 409 leaves the new mode in place.
    if (m_mode != Mode::None && !files().payload)
        throw HttpError(409, "No update payload in " + m_directory);
    json out = {{"mode", modeName(m_mode)}, {"downloads", m_downloads}, {"pieceDelayMs", m_pieceDelayMs}};
    out["version"] = m_version.value_or(files().version);
    return out;
}

json UpdateChannel::describe() const
{
    std::lock_guard lock(m_mutex);
    json out = {{"mode", modeName(m_mode)}, {"downloads", m_downloads}, {"pieceDelayMs", m_pieceDelayMs}};
    // Unlike configure, this does not load the files, so the version is empty until some call has
    // loaded them, unless an override is set.
    out["version"] = m_version ? *m_version : (m_files ? m_files->version : "");
    return out;
}

void UpdateChannel::reset()
{
    std::lock_guard lock(m_mutex);
    m_mode = Mode::None;
    m_version.reset();
    m_pieceDelayMs = 150;
    m_downloads = 0;
}

// NotJson answers HTML at once. Other modes swap in the signature or URL that the mode breaks, and
// one platform object is used for both architectures.
UpdateChannel::Manifest UpdateChannel::manifest(const std::string &baseUrl)
{
    std::lock_guard lock(m_mutex);
    const Files &f = files();
    if (m_mode == Mode::NotJson)
        return {"text/html", "<html><body>Maintenance</body></html>"};
    std::string signature = f.signature;
    if (m_mode == Mode::WrongKey)
        signature = f.otherKeySignature;
    else if (m_mode == Mode::NotExecutable)
        signature = f.notExecutableSignature;
    std::string url = baseUrl + "/updates/payload";
    if (m_mode == Mode::BadUrl)
        url = "ftp://127.0.0.1/updates/payload";
    json platform = {{"url", url}, {"signature", base64(signature)}};
    if (m_mode == Mode::MissingFields)
        platform.erase("signature");
    // Without an offer the manifest names a version older than any build, which the program treats as no update.
    const std::string version = m_mode == Mode::None ? "0.0.1" : m_version.value_or(f.version);
    json body = {{"version", version},
                 {"notes", "Faster start-up and clearer coaching tips."},
                 {"pub_date", "2026-12-01T09:00:00Z"},
                 {"platforms", {{"linux-x86_64", platform}, {"linux-aarch64", platform}}}};
    return {"application/json", body.dump()};
}

UpdateChannel::Payload UpdateChannel::payload()
{
    std::lock_guard lock(m_mutex);
    const Files &f = files();
    // NotExecutable serves the signed text file instead of the payload. When the chosen file is
    // missing, the call throws 404 before the download is counted.
    auto bytes = m_mode == Mode::NotExecutable ? f.notExecutable : f.payload;
    if (!bytes)
        throw HttpError(404, "No update payload");
    ++m_downloads;
    // Tampered copies the cached bytes and flips the lowest bit of the middle byte, so the cached
    // payload stays intact for later calls; a 1000-byte payload has byte 500 changed.
    if (m_mode == Mode::Tampered) {
        auto changed = std::make_shared<std::string>(*bytes);
        (*changed)[changed->size() / 2] ^= 0x01;
        bytes = std::move(changed);
    }
    // Half and Slow are not acted on here; the mode and pieceDelayMs go back with the bytes to the
    // code that sends them.
    return {bytes, m_mode, m_pieceDelayMs};
}
