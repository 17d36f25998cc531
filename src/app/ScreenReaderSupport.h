#pragma once

/// Lets a screen reader read the pages, not only the windows around them.
namespace ScreenReaderSupport {

/// Call before the first web view exists (the engine reads this once, when it starts). Allows the engine to build
/// the pages' accessible tree and hand it to the desktop's accessibility bus. The engine still builds it only when
/// Qt's accessibility is active, that is when the bus says an assistive technology is on at start-up: a desktop
/// without one pays nothing. A value the user set for the engine's switch is kept.
void allowWebContentTree();

} // namespace ScreenReaderSupport
