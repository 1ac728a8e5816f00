#pragma once
// One row of a section of the System view.

#include <string>

namespace qv {
class SampleRing;
}

namespace qv::app {

struct SystemFigureRow {
  std::u16string label;
  std::u16string value;
  const SampleRing* history = nullptr;  // drawn beside the value; none for most rows
  double scale = 0;                     // 0: from the history's largest value
};

}  // namespace qv::app
