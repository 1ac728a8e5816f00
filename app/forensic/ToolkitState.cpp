#include "app/forensic/ToolkitState.h"

#include <QSettings>

namespace qv::app {

void keepToolkitStateOffDisk() {
  // Below a character device no folder can be made, whoever runs the program.
  const QString nowhere = QStringLiteral("/dev/null/varnek-forensic");
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
      QSettings::setPath(format, scope, nowhere);
  }
}

}  // namespace qv::app
