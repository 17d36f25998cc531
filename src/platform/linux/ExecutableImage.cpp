#include "platform/ExecutableImage.h"

namespace ExecutableImage {

QByteArray magic()
{
    return QByteArray("\x7f" "ELF");
}

} // namespace ExecutableImage
