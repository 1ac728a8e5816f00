#pragma once
// The settings window's host: the items that act on the window's other parts (help, the favourite
// formats, Manage Alerts, the AI access rules, MCP over HTTP and this node's id, the recent lists and
// the search history, Clean Now, the output view) go to those parts; every other item is the window's
// own.

#include <string>
#include <string_view>

#include "app/settings/ISettingsHost.h"
#include "app/settings/SettingsWindowComponent.h"

namespace qv::app {

class ISettingsWindowItems;
struct WindowStartRequest;

class SettingsDialogHost final : public ISettingsHost {
 public:
  SettingsDialogHost(ISettingsWindowItems& window, const SettingsWindowComponent::Peers& peers,
                     SettingsWindowComponent& component, const WindowStartRequest& start);

  const Settings& settings() const override;
  void apply(const Settings& settings) override;
  std::u16string runAction(int item, QWidget* parent) override;
  std::u16string statusText(int item) override;
  std::u16string pathOf(int item) override;
  Checked<void> canChange(const SettingsItem& item) override;
  void openHelp(std::u16string_view topic) override;
  const std::u16string& executablePath() const override;

  // The JSON "mcpServers" entry a client reads for MCP over HTTP, with the token.
  static std::u16string httpClientConfiguration(std::u16string_view address, std::string_view token);

 private:
  std::u16string copyHttpPart(int item);
  std::u16string regenerateToken(QWidget* parent);
  std::u16string confirmClear(int item, QWidget* parent);

  ISettingsWindowItems& window_;
  const SettingsWindowComponent::Peers& peers_;
  SettingsWindowComponent& component_;
  const WindowStartRequest& start_;
};

}  // namespace qv::app
