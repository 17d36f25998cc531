#pragma once

#include <optional>
#include <string>
#include <vector>

// Command-line settings of halvern-demo-service.
struct ServiceOptions
{
    std::string bindAddress = "127.0.0.1";
    int port = 4010;
    unsigned seed = 1;
    double callSpeed = 1.0;
    int tokenLifetimeSeconds = 900;
    int askDelayMs = 1200;
    int analysisDelayMs = 20000; // at speed 1; divided by the call speed
    int keepAliveMs = 10000;
    int autoStartCallSeconds = -1; // < 0: no call starts by itself
    bool autoSignIn = false;
    std::vector<std::string> allowedOrigins = {"app://localhost"};
    int threads = 64;
    bool quiet = false;
    std::string recordingPath; // spoken recording of the scripted call; empty or unreadable: synthesised audio
    std::string updateDirectory; // the update payload and its signatures (made at build time); empty: none

    // Parses argv. On --help or an error, returns nullopt with the text to print in `message` (and `exitCode`).
    static std::optional<ServiceOptions> parse(int argc, char **argv, std::string *message, int *exitCode);
    static std::string usage();
};
