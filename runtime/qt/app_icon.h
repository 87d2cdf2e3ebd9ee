// The program's icon, the same drawing as the menu entry's (packaging/zeko.svg), built into the
// program so that every window shows it wherever the program was unpacked.
#pragma once

class QIcon;

namespace zeko::qt {

// Null when Qt cannot draw SVG here (no SVG image plugin): the windows then have none.
QIcon AppIcon();

}  // namespace zeko::qt
