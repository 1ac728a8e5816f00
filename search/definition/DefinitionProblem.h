#pragma once
// What the definition checks and the draft conversion report: a message for people, prefixed with
// its place, and the place itself so that an editor can point at it.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct DefinitionProblem {
  std::u16string message;
  std::int32_t source = -1;         // 0-based source index; -1 none
  std::vector<std::uint16_t> path;  // child indexes from the root group down; empty when none
  std::int32_t step = -1;           // 0-based sequence step; -1 none
  bool window = false;              // the step's window rather than its sources or condition
  std::int32_t key = -1;            // 0-based correlation part; -1 none

  friend bool operator==(const DefinitionProblem&, const DefinitionProblem&) = default;
};

}  // namespace qv
