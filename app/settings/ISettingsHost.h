#pragma once
// Everything the settings window asks of the window it belongs to: the settings in force, applying a
// record, the texts, paths and actions of the numbered host items, and whether a row may change now.

#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "core/settings/Settings.h"

class QWidget;

namespace qv::app {

struct SettingsItem;

class ISettingsHost {
 public:
  virtual ~ISettingsHost() = default;
  virtual const Settings& settings() const = 0;
  // Makes the record the window's settings: applied, logged, saved and announced to linked windows.
  virtual void apply(const Settings& settings) = 0;
  // The text for the status line; empty for none.
  virtual std::u16string runAction(int item, QWidget* parent) = 0;
  virtual std::u16string statusText(int item) = 0;
  virtual std::u16string pathOf(int item) = 0;
  // Refused, with the reason, when the row may not be changed now.
  virtual Checked<void> canChange(const SettingsItem& item) = 0;
  virtual void openHelp(std::u16string_view topic) = 0;
  virtual const std::u16string& executablePath() const = 0;
};

}  // namespace qv::app
