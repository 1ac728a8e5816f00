#pragma once
// One report for the Problems list, as a feature hands it to the window.

#include <cstdint>
#include <string>
#include <utility>

#include "core/problems/Problem.h"

namespace qv::app {

// One report for the Problems list: its key, text, file, severity, area and what opening it shows.
struct FrameProblem {
  FrameProblem() = default;
  FrameProblem(std::u16string key, std::u16string title, std::u16string path,
               std::uint8_t severity = kProblemWarning,
               std::uint8_t category = static_cast<std::uint8_t>(ProblemSource::Application),
               ProblemTarget target = {})
      : key(std::move(key)),
        title(std::move(title)),
        path(std::move(path)),
        severity(severity),
        category(category),
        target(std::move(target)) {}

  std::u16string key;
  std::u16string title;
  std::u16string path;
  std::uint8_t severity = kProblemWarning;  // 1 error, anything else a warning
  std::uint8_t category = static_cast<std::uint8_t>(ProblemSource::Application);  // the Problem's source
  ProblemTarget target;
};

}  // namespace qv::app
