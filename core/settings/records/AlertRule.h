#pragma once
// An alert rule of the older form that lived in the settings, kept until it is moved into an alert
// definition file.

#include <cstdint>
#include <string>

namespace qv {

struct AlertRule {
  std::uint32_t id = 0;
  std::u16string name;
  std::u16string pattern;
  bool regex = false;
  bool matchCase = false;
  bool structured = false;
  bool enabled = true;
  std::u16string path;
  std::uint8_t trigger = 3;
  std::uint32_t intervalMs = 5000;
  std::uint32_t actions = 3;  // bit set
  std::uint8_t detail = 0;

  friend bool operator==(const AlertRule&, const AlertRule&) = default;
};

}  // namespace qv
