#pragma once
// The linked windows as the settings save tells them of a save: the main window sends each a notice,
// and each reads the saved settings again.

namespace qv::app {

class ILinkedSettings {
 public:
  virtual ~ILinkedSettings() = default;

  // After each save of the main window; nothing in a linked window, while exiting or without peers.
  virtual void pushSettingsChanged() = 0;
};

}  // namespace qv::app
