/*
 * Loads the program icon from the resources compiled into the executable.
 */
#include "app/about/ProgramIcon.h"

#include <QIcon>

namespace qv::app {

QIcon programIcon() {
  return QIcon(QStringLiteral(":/icons/varnek.png"));
}

}  // namespace qv::app
