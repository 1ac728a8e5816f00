#pragma once
// The Inspector's fonts by role, taken from the theme (the widget's own font while the theme has none).

#include <QFont>

class QWidget;

namespace qv::app {

struct InspectorFonts {
  QFont normal;
  QFont bold;
  QFont small;
  QFont title;    // the file name
  QFont section;  // section titles

  static InspectorFonts current(const QWidget& widget);
  // The file name's font: the bold font, its height times 13 / 10 (whole pixels).
  static QFont createTitleFont(const QFont& bold);

  friend bool operator==(const InspectorFonts&, const InspectorFonts&) = default;
};

}  // namespace qv::app
