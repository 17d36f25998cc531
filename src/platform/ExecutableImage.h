#pragma once

#include <QByteArray>

/// What a program file of this system looks like (one implementation per OS, in linux/ and win/).
namespace ExecutableImage {

/// The bytes every program this system runs starts with: "\x7f" "ELF" on Linux, "MZ" on Windows.
QByteArray magic();

} // namespace ExecutableImage
