#pragma once
// What decides what AI clients may do and read in the window: the Tools menu's switches, the AI Access
// Rules dialog, the File Explorer's AI Access menu, the cached rule states behind the explorer's texts,
// the AI data protection rules and the AI Access Report. Only the user changes them, here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/access/AiAccessRule.h"
#include "ai/access/AiAccessRuleState.h"
#include "ai/access/AiAccessState.h"
#include "ai/protection/AiProtectionRule.h"
#include "app/aiaccess/AiAccessView.h"
#include "app/aiaccess/IAiAccessHost.h"
#include "app/aiaccess/IAiAccessPolicy.h"
#include "app/aiaccess/IAiAccessRulesEditor.h"
#include "app/aiaccess/IAiAccessViews.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "core/base/Checked.h"
#include "core/settings/Settings.h"
#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv::app {

class IAiBadges;
class IAiCallProtection;
struct FrameServices;

class CommandTable;
class IAiClientAlerts;
class ISettingsSource;
class IStatusSink;
struct WindowStartRequest;

class AiAccessComponent : public IFrameComponent,
                          public IAiAccessPolicy,
                          public IAiAccessRulesEditor,
                          public IAiAccessViews {
 public:
  AiAccessComponent(const FrameServices& services, WindowRole role, IAiAccessHost& host,
                    IAiClientAlerts& alerts);
  AiAccessComponent(const AiAccessComponent&) = delete;
  AiAccessComponent& operator=(const AiAccessComponent&) = delete;

  // The peers the window makes after it: the tool calls whose environment and data protection it
  // reports and reloads, and the Explorer whose badges show the rules in force.
  struct Peers {
    IAiCallProtection& calls;
    IAiBadges& badges;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // The window's role once it is decided, or changed (a linked window that became the main one).
  void setWindowRole(WindowRole role) override { role_ = role; }
  // Allow AI Access, Allow AI to Save Custom Formats, AI Access Rules..., AI Data Protection... and
  // Generate AI Access Report...
  void registerCommands(CommandTable& table) override;

  static bool isAiAccessCommand(std::uint32_t id);
  bool dispatchAiAccessCommand(std::uint16_t id);
  // Enabled and checked of the Tools menu's AI items; nothing for other ids.
  std::optional<std::pair<bool, bool>> aiAccessMenuState(std::uint32_t id) const;
  void toggleAiAccess();
  void toggleAiFormatSave();
  void editAiAccessRules(QWidget* owner) override;
  void applyAiAccessRules(const std::vector<AiAccessRule>& rules);
  void onAiAccessAction(AiAccessAction action, const std::vector<std::u16string>& paths, bool folders,
                        std::u16string_view place) override;
  AiAccessView aiAccessView(const std::u16string& path, bool isFolder) override;
  const std::vector<AiAccessRuleState>& aiAccessRuleStates();
  // The Deny rule that excluded one of a refused call's paths, by the rules in force; none when no
  // exclusion covers them.
  std::optional<AiAccessRule> decidingDenyRule(const std::vector<std::u16string>& paths) override;
  std::u16string aiAccessNotice() const;
  // The user's rules from the data folder; in a Forensic Mode session, as last saved.
  Checked<std::vector<AiProtectionRule>> loadAiProtectionRules() override;
  void editAiDataProtection();
  // (AiAccessComponentReport.cpp) What an AI client may access now, from the same state tool calls are
  // judged under.
  AiAccessState aiAccessStateNow() override;
  // What decides what AI clients may do and read: the settings, safe mode, the rules, the consents, the
  // data protection and the forensic session, as the given environment of the moment has them.
  void readMcpPermissions(const mcp::InvestigationEnvironment& environment, AiAccessState& state);
  void saveAiAccessReport();

 private:
  Settings& settings();
  const Settings& settings() const;
  void setStatus(const std::u16string& text, bool problem = false);

  const WindowStartRequest& start_;
  WindowRole role_;
  IAiAccessHost& host_;
  LaterPeers<Peers> peers_;
  IAiClientAlerts& alerts_;
  ISettingsSource& settings_;
  IStatusSink& status_;

  // The rule states of the explorer texts, built again when stale or older than 30 seconds.
  std::vector<AiAccessRuleState> aiAccessStates_;
  std::int64_t aiAccessStatesBuilt_ = 0;
  bool aiAccessStatesStale_ = true;
  // The AI data protection rules a Forensic Mode session saved, kept for the session.
  std::optional<std::vector<AiProtectionRule>> sessionProtectionRules_;
};

}  // namespace qv::app
