#pragma once
// The Format Studio as the window's other parts reach it: opened on a profile (the format menus), and
// the theme switch, which it takes as a window of its own.

#include <string>

#include "app/formatstudio/StudioOpen.h"

namespace qv::app {

class IFormatStudio {
 public:
  virtual ~IFormatStudio() = default;

  // Opens the studio on the profile `profileId` names, the active file's profile or a new draft, with a
  // sample from the active view. Nothing in safe mode.
  virtual void openFormatStudio(StudioOpen how, const std::u16string& profileId) = 0;
  // The open studio takes the current theme; nothing before it is first opened.
  virtual void applyStudioTheme() = 0;
};

}  // namespace qv::app
