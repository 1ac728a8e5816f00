#pragma once
// The settings window's items that are the window's own: its settings, where it runs from and where it
// keeps its data, and the rules of its role and mode. The settings window's host asks it of every item
// that no other part of the window answers.

#include <string>

#include "core/base/Checked.h"
#include "core/settings/Settings.h"

class QWidget;

namespace qv::app {

struct SettingsItem;

class ISettingsWindowItems {
 public:
  virtual ~ISettingsWindowItems() = default;
  virtual const Settings& settings() const = 0;
  // The text for the status line; empty for none.
  virtual std::u16string runAction(int item, QWidget* parent) = 0;
  virtual std::u16string statusText(int item) = 0;
  virtual std::u16string pathOf(int item) = 0;
  // Refused, with the reason, when the row may not be changed now.
  virtual Checked<void> canChange(const SettingsItem& item) = 0;
  virtual const std::u16string& executablePath() const = 0;
};

}  // namespace qv::app
