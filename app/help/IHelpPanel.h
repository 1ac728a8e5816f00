#pragma once
// A side panel as Help sees it: F1 in the panel, or in a part of it, opens the panel's page. The panels
// implement it and offer it to Help; it is here, not in their folders, because their folders open Help's
// pages.

#include <string_view>

class QWidget;

namespace qv::app {

class IHelpPanel {
 public:
  virtual ~IHelpPanel() = default;

  // Null before the shell layout made the panel.
  virtual const QWidget* helpPanel() const = 0;
  // The page F1 opens in the panel.
  virtual std::u16string_view helpPanelTopic() const = 0;
};

}  // namespace qv::app
