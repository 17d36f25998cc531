#include "platform/ExecutableImage.h"

namespace ExecutableImage {

// Not compiled by this tree's Linux builds: the DOS header every Windows program file begins with.
QByteArray magic()
{
    return QByteArray("MZ");
}

} // namespace ExecutableImage
