#pragma once
// The program's icon, built into the executable: the windows', the desktop's and the About box's.

class QIcon;

namespace qv::app {

QIcon programIcon();

}  // namespace qv::app
