#pragma once
// What a record field's menu (in the Record pane and in the Inspector) asks the main frame to do with
// the field, in menu order. One enum for both, so that the frame hosting both views sees one type.

#include <cstdint>

namespace qv::app {

enum class FieldAction : std::uint8_t {
  FindValue = 0,
  FindField = 1,
  FindFieldValue = 2,
  FindValueInFolder = 3,
  AlertFromValue = 4,
  AlertFromFieldValue = 5,
};

}  // namespace qv::app
