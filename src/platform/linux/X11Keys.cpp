#include "platform/linux/X11Keys.h"

#include <QKeySequence>

namespace X11Keys {

namespace {

std::optional<std::uint32_t> keysymOf(int key)
{
    // Letters: the lower-case keysym, the one on the key's first level.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::uint32_t(key - Qt::Key_A + 'a');
    // The rest of printable ASCII has keysyms equal to its code.
    if (key >= 0x20 && key <= 0x7e)
        return std::uint32_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return std::uint32_t(0xffbe + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Enter:
        return 0xff8d;
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Backspace:
        return 0xff08;
    case Qt::Key_Insert:
        return 0xff63;
    case Qt::Key_Delete:
        return 0xffff;
    case Qt::Key_Home:
        return 0xff50;
    case Qt::Key_End:
        return 0xff57;
    case Qt::Key_Left:
        return 0xff51;
    case Qt::Key_Up:
        return 0xff52;
    case Qt::Key_Right:
        return 0xff53;
    case Qt::Key_Down:
        return 0xff54;
    case Qt::Key_PageUp:
        return 0xff55;
    case Qt::Key_PageDown:
        return 0xff56;
    case Qt::Key_Pause:
        return 0xff13;
    case Qt::Key_Print:
        return 0xff61;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Key> fromPortableText(const QString& portableText)
{
    const QKeySequence sequence = QKeySequence::fromString(portableText.trimmed(), QKeySequence::PortableText);
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const std::optional<std::uint32_t> keysym = keysymOf(int(combination.key()));
    if (!keysym)
        return std::nullopt;
    const Qt::KeyboardModifiers qt = combination.keyboardModifiers();
    if (qt & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    Key key{*keysym, 0};
    if (qt & Qt::ShiftModifier)
        key.modifiers |= shiftMask;
    if (qt & Qt::ControlModifier)
        key.modifiers |= controlMask;
    if (qt & Qt::AltModifier)
        key.modifiers |= mod1Mask;
    if (qt & Qt::MetaModifier)
        key.modifiers |= mod4Mask;
    const bool functionKey = *keysym >= 0xffbe && *keysym <= 0xffe0;
    if (!functionKey && !(key.modifiers & (controlMask | mod1Mask | mod4Mask)))
        return std::nullopt;
    return key;
}

QList<std::uint16_t> lockCombinations()
{
    QList<std::uint16_t> all;
    for (int bits = 0; bits < 8; ++bits) {
        std::uint16_t mask = 0;
        if (bits & 1)
            mask |= lockMask;
        if (bits & 2)
            mask |= mod2Mask;
        if (bits & 4)
            mask |= mod5Mask;
        all.append(mask);
    }
    return all;
}

} // namespace X11Keys
