#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

/// Qt's portable shortcut text as the X server knows keys: a keysym and a core modifier mask. Pure, so the rules
/// can be checked without an X server.
namespace X11Keys {

// Core modifier bits (X11 protocol, KeyButMask).
inline constexpr std::uint16_t shiftMask = 1 << 0;
inline constexpr std::uint16_t lockMask = 1 << 1; // Caps Lock
inline constexpr std::uint16_t controlMask = 1 << 2;
inline constexpr std::uint16_t mod1Mask = 1 << 3; // Alt
inline constexpr std::uint16_t mod2Mask = 1 << 4; // Num Lock on nearly every keyboard map
inline constexpr std::uint16_t mod4Mask = 1 << 6; // Super
inline constexpr std::uint16_t mod5Mask = 1 << 7; // Scroll Lock where it is mapped

/// The modifiers a shortcut is made of; the others (the lock keys) must not change whether it matches.
inline constexpr std::uint16_t shortcutModifiers = shiftMask | controlMask | mod1Mask | mod4Mask;

struct Key
{
    std::uint32_t keysym = 0;
    std::uint16_t modifiers = 0;
    bool operator==(const Key&) const = default;
};

/// The key of `portableText` ("Ctrl+Alt+Space", "Meta+F9"), or nothing when it is not one combination of a key
/// this table knows with Ctrl, Alt or Meta (Super); a function key may stand alone. Shift alone with a typing key
/// would take that character from every application, so it is refused.
std::optional<Key> fromPortableText(const QString& portableText);

/// Every combination of the lock modifiers (Caps Lock, Num Lock, Scroll Lock), the empty one first: the X server
/// matches a grab's modifiers exactly, so a shortcut grabbed without them stops working when Num Lock is on.
QList<std::uint16_t> lockCombinations();

} // namespace X11Keys
