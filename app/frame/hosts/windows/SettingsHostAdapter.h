#pragma once
// The main window as the settings window's host: its settings, its texts and paths of the numbered host
// items, the rules that keep rows unchanged, and the tools the window starts.

#include <string>
#include <string_view>

#include "app/settings/ISettingsHost.h"

namespace qv::app {

class CMainFrame;

class SettingsHostAdapter final : public ISettingsHost {
 public:
  explicit SettingsHostAdapter(CMainFrame& frame) : frame_(frame) {}

  const Settings& settings() const override;
  void apply(const Settings& settings) override;
  std::u16string runAction(int item, QWidget* parent) override;
  std::u16string statusText(int item) override;
  std::u16string pathOf(int item) override;
  Checked<void> canChange(const SettingsItem& item) override;
  void openHelp(std::u16string_view topic) override;
  const std::u16string& executablePath() const override;

  // The command an AI client starts: the quoted executable and " mcp --stdio".
  static std::u16string mcpCommand(std::u16string_view executablePath);
  // The JSON "mcpServers" entries a client reads, for stdio and for HTTP.
  static std::u16string stdioClientConfiguration(std::u16string_view executablePath);
  static std::u16string httpClientConfiguration(std::u16string_view address, std::string_view token);

 private:
  bool mainWindow() const;
  std::u16string copyHttpPart(int item);
  std::u16string confirmClear(int item, QWidget* parent);
  std::u16string changeDataFolder(QWidget* parent);
  // Asks for the move of the data into `folder` and closes the window, which then copies and restarts.
  std::u16string moveDataFolder(const std::u16string& folder, QWidget* parent);
  std::u16string useTheDefaultDataFolder();

  CMainFrame& frame_;
};

}  // namespace qv::app
