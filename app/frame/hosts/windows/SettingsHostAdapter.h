#pragma once
// The main window's own items of the settings window: its settings, its texts and paths of the numbered
// host items, the rules that keep rows unchanged, the Format Studio it opens and its data folder.

#include <string>
#include <string_view>

#include "app/settings/ISettingsWindowItems.h"

namespace qv::app {

class CMainFrame;

class SettingsHostAdapter final : public ISettingsWindowItems {
 public:
  explicit SettingsHostAdapter(CMainFrame& frame) : frame_(frame) {}

  const Settings& settings() const override;
  std::u16string runAction(int item, QWidget* parent) override;
  std::u16string statusText(int item) override;
  std::u16string pathOf(int item) override;
  Checked<void> canChange(const SettingsItem& item) override;
  const std::u16string& executablePath() const override;

  // The command an AI client starts: the quoted executable and " mcp --stdio".
  static std::u16string mcpCommand(std::u16string_view executablePath);

 private:
  bool mainWindow() const;
  std::u16string changeDataFolder(QWidget* parent);
  // Asks for the move of the data into `folder` and closes the window, which then copies and restarts.
  std::u16string moveDataFolder(const std::u16string& folder, QWidget* parent);
  std::u16string useTheDefaultDataFolder();

  CMainFrame& frame_;
};

}  // namespace qv::app
