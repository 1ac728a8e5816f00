#pragma once
// Appends key=value lines of settings.ini to a text, one value form per call.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings/SettingsMap.h"

namespace qv {

class SettingsLineWriter {
 public:
  explicit SettingsLineWriter(std::string& out) : out_(out) {}

  void raw(std::string_view key, std::string_view value) {
    out_ += key;
    out_ += '=';
    out_ += value;
    out_ += '\n';
  }
  void flag(std::string_view key, bool on) { raw(key, on ? "1" : "0"); }
  template <typename Number>
  void number(std::string_view key, Number value) {
    raw(key, std::to_string(value));
  }
  void text(std::string_view key, std::u16string_view value) { raw(key, escapeSettingValue(value)); }
  // A decimal fraction stored as ten times its value, rounded.
  void tenths(std::string_view key, float value) {
    number(key, static_cast<std::int64_t>(static_cast<double>(value) * 10.0 + 0.5));
  }

 private:
  std::string& out_;
};

}  // namespace qv
