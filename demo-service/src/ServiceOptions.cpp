/*
 * Turns the command line into a ServiceOptions value. It starts from the struct's defaults and
 * overwrites fields as arguments are read from left to right. Bare flags are handled inline, while
 * each option that takes a value is looked up in a table of setters that parse and range-check the
 * text and write into the options being built. The first unknown option, missing value or rejected
 * value stops parsing with a message and exit code 2, and --help stops it with the usage text and
 * exit code 0.
 */
#include "ServiceOptions.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace {

bool toInt(const std::string &text, int minimum, int maximum, int *out)
{
    // Empty text is refused up front because strtol on it consumes nothing and leaves end at the
    // terminator, which would otherwise pass as 0.
    if (text.empty())
        return false;
    char *end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // Requiring end to reach the terminator rejects trailing text, so "12abc" fails; strtol still
    // takes leading spaces and a sign, so " +12" gives 12.
    if (*end != '\0' || value < minimum || value > maximum)
        return false;
    *out = static_cast<int>(value);
    return true;
}

bool toDouble(const std::string &text, double minimum, double maximum, double *out)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The test is written as a negated in-range check so NaN, for which both comparisons are
    // false, is refused along with out-of-range values such as "inf".
    if (*end != '\0' || !(value >= minimum && value <= maximum))
        return false;
    *out = value;
    return true;
}

} // namespace

std::string ServiceOptions::usage()
{
    return "Usage: halvern-demo-service [options]\n"
           "\n"
           "Local stand-in for the Halvern coaching service: API, event streams and the web sign-in page.\n"
           "\n"
           "  --port <n>                 port to listen on (default 4010; 0 picks a free one)\n"
           "  --bind <address>           address to bind (default 127.0.0.1)\n"
           "  --seed <n>                 seed for generated content (default 1)\n"
           "  --call-speed <x>           speed of the scripted call, 1 = real time (default 1)\n"
           "  --token-lifetime <s>       access token lifetime in seconds (default 900)\n"
           "  --ask-delay-ms <ms>        how long the coach takes to answer a question (default 1200)\n"
           "  --analysis-delay-ms <ms>   from the end of a call to its analysis, at speed 1 (default 20000)\n"
           "  --keepalive-ms <ms>        keep-alive comment interval on event streams (default 10000)\n"
           "  --autostart-call <s>       start the scripted call this many seconds after start-up\n"
           "  --auto-sign-in             the sign-in page redirects at once instead of showing a button\n"
           "  --allow-origin <origin>    another origin allowed by CORS (app://localhost always is)\n"
           "  --threads <n>              HTTP worker threads; each open stream holds one (default 64)\n"
           "  --recording <file>         WAV of the scripted call (16-bit mono) to serve as its recording\n"
           "  --update-dir <dir>         the update payload and its signatures to offer the program\n"
           "  --quiet                    no request log on standard error\n"
           "  --help                     this text\n";
}

std::optional<ServiceOptions> ServiceOptions::parse(int argc, char **argv, std::string *message, int *exitCode)
{
    ServiceOptions options;
    using Setter = std::function<bool(const std::string &)>;
    std::map<std::string, Setter> withValue = {
        {"--port", [&](const std::string &v) { return toInt(v, 0, 65535, &options.port); }},
        {"--bind", [&](const std::string &v) { options.bindAddress = v; return !v.empty(); }},
        {"--seed", [&](const std::string &v) {
             int seed = 0;
             // The range stops at the int maximum, so seeds above 2147483647 are refused; the cast
             // on failure does no harm because parse then returns nullopt.
             bool ok = toInt(v, 0, 2147483647, &seed);
             options.seed = static_cast<unsigned>(seed);
             return ok;
         }},
        {"--call-speed", [&](const std::string &v) { return toDouble(v, 0.01, 1000.0, &options.callSpeed); }},
        {"--token-lifetime", [&](const std::string &v) { return toInt(v, 0, 30 * 86400, &options.tokenLifetimeSeconds); }},
        {"--ask-delay-ms", [&](const std::string &v) { return toInt(v, 0, 120000, &options.askDelayMs); }},
        {"--analysis-delay-ms", [&](const std::string &v) { return toInt(v, 0, 3600000, &options.analysisDelayMs); }},
        {"--keepalive-ms", [&](const std::string &v) { return toInt(v, 100, 600000, &options.keepAliveMs); }},
        {"--autostart-call", [&](const std::string &v) { return toInt(v, 0, 86400, &options.autoStartCallSeconds); }},
        {"--allow-origin", [&](const std::string &v) { options.allowedOrigins.push_back(v); return !v.empty(); }},
        {"--recording", [&](const std::string &v) { options.recordingPath = v; return !v.empty(); }},
        {"--update-dir", [&](const std::string &v) { options.updateDirectory = v; return !v.empty(); }},
        {"--threads", [&](const std::string &v) { return toInt(v, 8, 1024, &options.threads); }},
    };

    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // Arguments are handled in order, so --help only takes effect if no bad option comes
        // before it.
        if (argument == "--help" || argument == "-h") {
            *message = usage();
            *exitCode = 0;
            return std::nullopt;
        }
        // Flags take no value: "--quiet=1" does not match here and then fails as an unknown
        // option, because the setter table has no "--quiet".
        if (argument == "--auto-sign-in") {
            options.autoSignIn = true;
            continue;
        }
        if (argument == "--quiet") {
            options.quiet = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        // Both "--port=80" and "--port 80" are accepted; only the first '=' splits, so
        // "--allow-origin=a=b" yields the value "a=b".
        if (size_t equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        auto setter = withValue.find(name);
        if (setter == withValue.end()) {
            *message = "halvern-demo-service: unknown option " + argument + "\n\n" + usage();
            *exitCode = 2;
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= argc) {
                *message = "halvern-demo-service: " + name + " needs a value\n";
                *exitCode = 2;
                return std::nullopt;
            }
            // The next argument is taken as the value whatever it looks like, so "--bind --quiet"
            // binds to the text "--quiet".
            value = argv[++i];
        }
        // An empty value after '=' reaches the setter too and is refused, since every setter in
        // the table rejects empty text.
        if (!setter->second(*value)) {
            *message = "halvern-demo-service: invalid value for " + name + ": " + *value + "\n";
            *exitCode = 2;
            return std::nullopt;
        }
    }
    return options;
}
