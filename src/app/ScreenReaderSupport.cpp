#include "app/ScreenReaderSupport.h"

#include <QByteArray>
#include <QtGlobal>

namespace ScreenReaderSupport {

void allowWebContentTree()
{
    // Qt WebEngine 6.4 on Linux keeps the pages out of the accessibility bus unless this variable is set, whatever
    // the desktop says (QTBUG-59922, an old performance worry): Orca then finds each window's web document empty.
    // Newer engines read the same variable the other way round (on unless "0"); "1" means on for both. See
    // docs/accessibility.md and issue 31.
    static const char name[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, QByteArrayLiteral("1"));
}

} // namespace ScreenReaderSupport
