#pragma once
// The theme the user chose (View > Theme), as the settings keep it in one byte.

#include <cstdint>

namespace qv::app {

enum class ThemeSetting : std::uint8_t { FollowDesktop = 0, Light = 1, Dark = 2 };

// A stored byte the settings did not check reads as following the desktop.
constexpr ThemeSetting themeSettingOf(std::uint8_t stored) {
  return stored == 1 || stored == 2 ? static_cast<ThemeSetting>(stored) : ThemeSetting::FollowDesktop;
}

constexpr std::uint8_t storedTheme(ThemeSetting theme) {
  return static_cast<std::uint8_t>(theme);
}

}  // namespace qv::app
