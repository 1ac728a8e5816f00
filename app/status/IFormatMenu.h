#pragma once
// The formats as the status strip's format field opens their menu. The formats implement it; it lives
// here because they stand above the status strip.

#include <QPoint>

namespace qv::app {

class IFormatMenu {
 public:
  virtual ~IFormatMenu() = default;

  virtual void showFormatMenu(QPoint screen) = 0;
};

}  // namespace qv::app
