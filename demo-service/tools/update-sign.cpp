// halvern-update-sign: the development update key and signatures, in minisign's formats.
//
//   halvern-update-sign keygen <secret key file> <public key file>   (keeps existing files)
//   halvern-update-sign header <public key file> <header file>       (the key as the host's build setting)
//   halvern-update-sign sign <secret key file> <file> <signature file> [trusted comment]
//
// Releases are signed with the stock `minisign` tool instead; see docs/updates.md.

#include "MinisignWriter.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << text))
            throw std::runtime_error("cannot write " + path);
    }
    std::filesystem::rename(temporary, path);
}

int usage()
{
    std::cerr << "usage: halvern-update-sign keygen <secret key> <public key>\n"
                 "       halvern-update-sign header <public key> <header>\n"
                 "       halvern-update-sign sign <secret key> <file> <signature> [trusted comment]\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "keygen" && argc == 4) {
            // A key that exists stays: the program built with it must keep accepting what it signs.
            if (std::filesystem::exists(argv[2]) && std::filesystem::exists(argv[3]))
                return 0;
            const auto key = MinisignWriter::generate();
            writeFile(argv[2], MinisignWriter::secretKeyFile(key));
            std::filesystem::permissions(argv[2], std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            writeFile(argv[3], MinisignWriter::publicKeyFile(key));
            return 0;
        }
        if (command == "header" && argc == 4) {
            const std::string setting = MinisignWriter::base64(readFile(argv[2]));
            writeFile(argv[3], "#pragma once\n// Generated at build time: the development update key's public half.\n"
                               "namespace DevUpdateKey {\ninline constexpr const char* publicKey = \"" +
                                   setting + "\";\n}\n");
            return 0;
        }
        if (command == "sign" && (argc == 5 || argc == 6)) {
            const auto key = MinisignWriter::readSecretKeyFile(readFile(argv[2]));
            const std::filesystem::path file(argv[3]);
            const std::string comment = argc == 6 ? std::string(argv[5])
                                                  : "timestamp:" + std::to_string(std::time(nullptr)) +
                                                        "\tfile:" + file.filename().string() + "\thashed";
            writeFile(argv[4], MinisignWriter::signatureFile(key, readFile(argv[3]), comment));
            return 0;
        }
        return usage();
    } catch (const std::exception& e) {
        std::cerr << "halvern-update-sign: " << e.what() << "\n";
        return 1;
    }
}
