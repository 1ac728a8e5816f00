// AI access in the window: the Tools menu's switches and the AI Access Rules dialog, the File Explorer's
// AI Access menu and its actions, the cached rule states behind the explorer's texts, and the log line of
// every change.

#include "app/aiaccess/AiAccessComponent.h"
#include "app/aiaccess/IAiBadges.h"
#include "app/framehost/components/FrameServices.h"

#include <algorithm>

#include "ai/access/AiAccessDecision.h"
#include "ai/access/AiAccessRuleChange.h"
#include "ai/access/AiAccessRuleList.h"
#include "ai/access/DenyRuleOfRefusal.h"
#include "app/aiaccess/AiAccessLog.h"
#include "app/aiaccess/AiAccessRuleDlg.h"
#include "app/aiaccess/AiAccessRulesDlg.h"
#include "app/aiaccess/IAiCallProtection.h"
#include "app/alerts/IAiClientAlerts.h"
#include "app/commands/CommandIds.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeValue.h"
#include "sources/file/PathHelpers.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {

namespace {

// 30 seconds in nanoseconds. After that the rule states are worked out again even when no rule was
// changed through applyAiAccessRules.
constexpr std::int64_t kRuleStatesMaxAgeNs = 30'000'000'000;
constexpr std::u16string_view kAiAccessTitle = u"AI Access";

std::u16string describedWithPersistence(const AiAccessRule& rule) {
  return describeAiAccessRule(rule) + u" (" + std::u16string(aiAccessPersistenceText(rule)) + u")";
}

std::uint64_t nowForRule() {
  return static_cast<std::uint64_t>(preciseNow());
}

void showAiAccessMessage(QWidget* owner, const std::u16string& heading, const std::u16string& text,
                         std::uint8_t icon) {
  ui::showOkMessage(owner, kAiAccessTitle, heading, text, icon);
}

}  // namespace

// The peers are not there yet: takePeers has to run before the first rule change, because
// applyAiAccessRules reaches the badges through them.
AiAccessComponent::AiAccessComponent(const FrameServices& services, WindowRole role, IAiAccessHost& host,
                                     IAiClientAlerts& alerts)
    : start_(services.start),
      role_(role),
      host_(host),
      alerts_(alerts),
      settings_(services.settings),
      status_(services.status) {}

void AiAccessComponent::registerCommands(CommandTable& table) {
  // run and state keep this, so the component must outlive the table's use of them. The result of
  // the dispatch can be dropped, as the ids added below are the ones it handles.
  const auto run = [this](std::uint16_t id) { dispatchAiAccessCommand(id); };
  const auto state = [this](std::uint16_t id) {
    const auto ai = aiAccessMenuState(id);
    if (!ai) return CommandItemState{false, false};
    // The AI commands are the main window's; those that write files are off in safe mode.
    CommandItemState item{ai->first && role_ == WindowRole::Main, ai->second};
    if (id == cmd::kAllowAiSaveFormats || id == cmd::kAiAccessRules || id == cmd::kAiDataProtection)
      item.enabled = item.enabled && !start_.global.safeMode;
    return item;
  };
  // Each says itself why it does not apply, so a key or another window reaches it whatever its item shows.
  const auto available = [](std::uint16_t) { return true; };
  // The same five ids stand here, in isAiAccessCommand, in dispatchAiAccessCommand and in
  // aiAccessMenuState. A new command has to join all of them: without a menu state its item stays
  // disabled, and without a case its run does nothing.
  for (const std::uint32_t id : {cmd::kAllowAiAccess, cmd::kAllowAiSaveFormats, cmd::kAiAccessRules,
                                 cmd::kAiDataProtection, cmd::kAiAccessReport})
    table.add(static_cast<std::uint16_t>(id), run, state, available);
}

Settings& AiAccessComponent::settings() {
  return settings_.settings();
}

const Settings& AiAccessComponent::settings() const {
  // A const method does not make the object behind a reference const, so the cast is what picks
  // the read-only overload.
  return static_cast<const ISettingsSource&>(settings_).settings();
}

void AiAccessComponent::setStatus(const std::u16string& text, bool problem) {
  status_.setStatus(text, problem);
}

std::optional<AiAccessRule> AiAccessComponent::decidingDenyRule(const std::vector<std::u16string>& paths) {
  // The qv:: is needed: inside the class the bare name finds this member first, which does not
  // take the states.
  return qv::decidingDenyRule(aiAccessRuleStates(), paths);
}

bool AiAccessComponent::isAiAccessCommand(std::uint32_t id) {
  return id == cmd::kAllowAiAccess || id == cmd::kAllowAiSaveFormats || id == cmd::kAiAccessRules ||
         id == cmd::kAiDataProtection || id == cmd::kAiAccessReport;
}

bool AiAccessComponent::dispatchAiAccessCommand(std::uint16_t id) {
  switch (id) {
    case cmd::kAllowAiAccess:
      toggleAiAccess();
      return true;
    case cmd::kAllowAiSaveFormats:
      toggleAiFormatSave();
      return true;
    case cmd::kAiAccessRules:
      editAiAccessRules(nullptr);
      return true;
    case cmd::kAiDataProtection:
      editAiDataProtection();
      return true;
    case cmd::kAiAccessReport:
      saveAiAccessReport();
      return true;
    default:
      return false;
  }
}

// The first value says whether the item can be enabled, the second whether it is checked. The
// window role and safe mode are applied later, in registerCommands; nothing is returned for an id
// that is not an AI command.
std::optional<std::pair<bool, bool>> AiAccessComponent::aiAccessMenuState(std::uint32_t id) const {
  if (id == cmd::kAllowAiAccess) return std::make_pair(true, settings().mcp.allowWindow);
  if (id == cmd::kAllowAiSaveFormats) return std::make_pair(true, settings().mcp.allowFormatSave);
  if (id == cmd::kAiAccessRules || id == cmd::kAiDataProtection || id == cmd::kAiAccessReport)
    return std::make_pair(true, false);
  return std::nullopt;
}

void AiAccessComponent::toggleAiAccess() {
  settings().mcp.allowWindow = !settings().mcp.allowWindow;
  settings_.scheduleSettingsSave();
  logAiAccessChange(u"Tools menu", settings().mcp.allowWindow ? u"AI access on" : u"AI access off");
  setStatus(
      settings().mcp.allowWindow
          ? u"AI access on: MCP clients (varnek mcp --stdio) may read this window's open sources and current "
            u"context - read-only."
          : u"AI access off: MCP clients get no data from this window.");
}

void AiAccessComponent::toggleAiFormatSave() {
  settings().mcp.allowFormatSave = !settings().mcp.allowFormatSave;
  settings_.scheduleSettingsSave();
  logAiAccessChange(u"Tools menu", settings().mcp.allowFormatSave
                                       ? u"AI clients may save custom formats"
                                       : u"AI clients may no longer save custom formats");
  setStatus(settings().mcp.allowFormatSave
                ? u"AI clients may save custom format profiles (with AI access on) "
                  u"- each save is logged in Output > "
                  u"Application."
                : u"AI clients can no longer save custom format profiles; they can "
                  u"still check and preview drafts.");
}

// The first condition that holds gives the text: access off, then unreadable rules, then safe
// mode. With access off and two unreadable rules, only the switch is mentioned. One unreadable
// rule gives "rule" and "one", two give "rules" and "ones".
std::u16string AiAccessComponent::aiAccessNotice() const {
  if (!settings().mcp.allowWindow) {
    return u"AI access (Tools > Allow AI Access) is off: nothing is read for AI clients until it is on.";
  }
  if (const std::size_t unreadable = settings().mcp.unreadAccessRules.size(); unreadable > 0) {
    const std::u16string_view plural = unreadable == 1 ? u"" : u"s";
    return format(
        u"{} AI access rule{} in the settings could not be read (damaged, or written by a newer Varnek) - "
        u"AI clients read nothing from disk until you review the rules here: OK keeps the rules shown and "
        u"removes the unreadable one{}.",
        unreadable, plural, plural);
  }
  if (start_.global.safeMode) return u"Safe mode: AI clients read nothing from disk - the rules are kept.";
  return u"AI access is on.";
}

// Compares the list before the dialog with the list after it by rule id, so that the log tells
// what the user did. If A and B were there and the dialog returns a changed A and a new C, the log
// gets a change for A, an addition for C and a removal for B. A cancelled dialog changes nothing,
// and the unreadable values stay too. Without an owner the dialog belongs to the host's window.
void AiAccessComponent::editAiAccessRules(QWidget* owner) {
  const std::vector<AiAccessRule> old = aiAccessRulesFromSettings(settings());
  const auto edited =
      runAiAccessRulesDlg(owner != nullptr ? owner : host_.dialogOwner(), old, aiAccessNotice());
  if (!edited) return;
  constexpr std::u16string_view kPlace = u"AI Access Rules";
  for (const AiAccessRule& rule : *edited) {
    std::u16string text = describedWithPersistence(rule);
    if (!rule.enabled) text += u" [disabled]";
    const AiAccessRule* twin = findAiAccessRuleById(old, rule);
    if (twin == nullptr) {
      logAiAccessChange(kPlace, u"added - " + text);
    } else if (!(*twin == rule)) {
      logAiAccessChange(kPlace, u"changed - " + text);
    }
  }
  for (const AiAccessRule& rule : old) {
    if (findAiAccessRuleById(*edited, rule) == nullptr)
      logAiAccessChange(kPlace, u"removed - " + describeAiAccessRule(rule));
  }
  const std::size_t unreadable =
      settings().mcp.unreadAccessRules.size() + settings().mcp.unreadEventLogAccessRules.size();
  if (unreadable > 0) {
    AppLog::instance().add(LogCategory::Application, LogLevel::Warn,
                           format(u"AI access changed by the user (AI Access Rules): {} unreadable rule "
                                  u"value(s) removed after review",
                                  unreadable),
                           {});
    // Cleared only after OK, and before applyAiAccessRules so that the save it schedules covers
    // this as well.
    settings().mcp.unreadAccessRules.clear();
    settings().mcp.unreadEventLogAccessRules.clear();
  }
  applyAiAccessRules(*edited);
  const auto enabled =
      std::count_if(edited->begin(), edited->end(), [](const AiAccessRule& r) { return r.enabled; });
  setStatus(format(u"AI access rules: {} enabled (AI access must be on too).", enabled));
}

// The one way in which the rule changes of this component take effect. The cache is marked stale
// before the alerts and badges are touched; otherwise whoever asks for the rule states during
// those calls could get the old ones, for up to 30 seconds.
void AiAccessComponent::applyAiAccessRules(const std::vector<AiAccessRule>& rules) {
  storeAiAccessRules(settings(), rules);
  aiAccessStatesStale_ = true;
  settings_.scheduleSettingsSave();
  // An alert an AI client made reads through the rules it was approved under: one whose rule is gone
  // stops now, not at the next start.
  alerts_.disableUnapprovedAiAlerts();
  peers_->badges.repaintAiBadges();
}

// Rebuilds the cached states when a rule change marked them stale or when they are older than 30
// seconds; at exactly 30 seconds they still serve. The age is taken from a steady clock, so
// setting the system time does not disturb it. The reference is to the cache itself, which a later
// call may assign anew, so pointers into it should not be kept across calls.
const std::vector<AiAccessRuleState>& AiAccessComponent::aiAccessRuleStates() {
  const std::int64_t now = steadyNowNs();
  if (aiAccessStatesStale_ || now - aiAccessStatesBuilt_ > kRuleStatesMaxAgeNs) {
    aiAccessStates_ = aiAccessRuleState(aiAccessRulesFromSettings(settings()));
    aiAccessStatesBuilt_ = now;
    aiAccessStatesStale_ = false;
  }
  return aiAccessStates_;
}

AiAccessView AiAccessComponent::aiAccessView(const std::u16string& path, bool isFolder) {
  AiAccessView view;
  const std::vector<AiAccessRuleState>& states = aiAccessRuleStates();
  if (states.empty()) {
    view.stateLine = u"No AI access";
    return view;
  }
  const AiAccessDecision decision = decideAiAccess(states, path, isFolder);
  view.badge = aiAccessBadge(decision, isFolder);
  view.stateLine = aiAccessStateLine(decision, isFolder);
  view.hasOwnRule = decision.exactRule != nullptr;
  view.inherited = decision.status == AiAccessStatus::Inherited;
  return view;
}

// Explain and the folder rules use only the first path, while file rules and removal go through
// all of them. folders describes the whole selection, not a single path, and place names the
// origin in the log. Adding and removing work on a local copy of the rules that is stored through
// applyAiAccessRules, so a branch that returns before that call leaves the settings as they were.
void AiAccessComponent::onAiAccessAction(AiAccessAction action, const std::vector<std::u16string>& paths,
                                         bool folders, std::u16string_view place) {
  if (action == AiAccessAction::EditRules) return editAiAccessRules(nullptr);
  if (paths.empty()) return;
  const std::u16string& first = paths.front();
  if (action == AiAccessAction::Explain) {
    const AiAccessDecision decision = decideAiAccess(aiAccessRuleStates(), first, folders);
    std::u16string text = aiAccessStateLine(decision, folders) + u".";
    // The allowing rule is left out for an excluded path, where it has no effect.
    if (decision.allowingRule != nullptr && decision.status != AiAccessStatus::Excluded) {
      text += u"\n\nAllowed by: " + describedWithPersistence(decision.allowingRule->rule) + u".";
    }
    if (decision.excludingRule != nullptr) {
      text += u"\n\nExcluded by: " + describeAiAccessRule(decision.excludingRule->rule) +
              u" - an exclusion always wins.";
    }
    if (decision.status == AiAccessStatus::None) {
      text += u"\n\nNo AI access rule allows it: AI clients do not read it from disk, list it or count it.";
    }
    text += u"\n\n" + aiAccessNotice();
    return showAiAccessMessage(host_.dialogOwner(), first, text, 1);
  }
  // Exclude goes both ways: for folders it takes the dialog here, for files it adds rules further
  // down without asking.
  const bool folderRule =
      action == AiAccessAction::AllowFolder || action == AiAccessAction::AllowFolderFiltered ||
      action == AiAccessAction::AllowContainingFolder || (action == AiAccessAction::Exclude && folders);
  if (folderRule) {
    AiAccessRule rule;
    // For the file D:\Logs\app.log, AllowContainingFolder proposes D:\Logs; a selected folder is
    // proposed itself.
    rule.path = action == AiAccessAction::AllowContainingFolder && !folders ? parentPath(first) : first;
    rule.deny = action == AiAccessAction::Exclude;
    rule.kind = action == AiAccessAction::AllowFolderFiltered ? AiAccessRule::Kind::Filter
                                                              : AiAccessRule::Kind::Folder;
    if (action == AiAccessAction::AllowFolder || action == AiAccessAction::AllowContainingFolder) {
      const AiAccessDecision decision = decideAiAccess(aiAccessRuleStates(), rule.path, true);
      // The dialog is spared only when an inherited, recursive and unfiltered rule already covers
      // the folder. With a filtered rule the new one can widen the access, so the dialog still
      // opens.
      if (decision.status == AiAccessStatus::Inherited && decision.allowingRule != nullptr &&
          decision.allowingRule->rule.recursive && !decision.filtered) {
        return setStatus(u"Already available to AI through " + decision.allowingRule->rule.path +
                         u" - no other rule is needed.");
      }
    }
    const auto edited = runAiAccessRuleDlg(host_.dialogOwner(), rule,
                                           broadAccessWarning(rule.path).value_or(u""), aiAccessNotice());
    if (!edited) return;
    const std::u16string described = describedWithPersistence(*edited);
    // Read after the dialog closed, so a rule change made while it was open is not undone by the
    // store below.
    std::vector<AiAccessRule> rules = aiAccessRulesFromSettings(settings());
    const AiAccessRuleChange change = addAiAccessRule(rules, *edited, nowForRule());
    if (!change.added) {
      return setStatus(
          edited->deny
              ? u"Already excluded by an existing rule (" + change.existingRuleId + u") - nothing added."
              : u"Already allowed by an existing rule (" + change.existingRuleId + u") - nothing added.");
    }
    logAiAccessChange(place, u"added - " + described);
    for (const std::u16string& removed : change.removedAsRedundant) {
      logAiAccessChange(place, u"removed as redundant - " + removed);
    }
    applyAiAccessRules(rules);
    if (change.stillExcludedBy.empty()) return setStatus(u"AI access: " + described);
    // Reported as a problem although the rule was stored, because an exclusion still holds for
    // part of the path.
    return setStatus(
        u"AI access: " + described + u" - but part of it stays excluded by: " + change.stillExcludedBy, true);
  }
  if (action == AiAccessAction::AllowFiles || action == AiAccessAction::Exclude) {
    const bool deny = action == AiAccessAction::Exclude;
    // One list serves all files: a path meets the rules added for the paths before it, and the
    // settings are stored once at the end.
    std::vector<AiAccessRule> rules = aiAccessRulesFromSettings(settings());
    std::size_t added = 0;
    std::vector<std::u16string> notes;
    for (const std::u16string& path : paths) {
      AiAccessRule rule;
      rule.path = path;
      rule.kind = AiAccessRule::Kind::File;
      rule.recursive = false;
      rule.deny = deny;
      const AiAccessRuleChange change = addAiAccessRule(rules, rule, nowForRule());
      if (!change.added) {
        notes.push_back(path + u" was already covered (" + change.existingRuleId + u")");
        continue;
      }
      ++added;
      logAiAccessChange(place, u"added - " + describeAiAccessRule(rule) + u" (kept until removed)");
      if (!change.stillExcludedBy.empty())
        notes.push_back(path + u" stays excluded by: " + change.stillExcludedBy);
    }
    if (added > 0) applyAiAccessRules(rules);
    std::u16string status = format(u"AI access: {} file rule{} {}", added, added == 1 ? u"" : u"s",
                                   deny ? u"excluding files added" : u"added (exactly these files)");
    // Only the first note is shown, and it counts as a problem only when no rule was added. Three
    // files of which one was covered give "2 file rules added (exactly these files)", then the
    // note, without the problem mark.
    if (!notes.empty()) status += u" - " + notes.front();
    return setStatus(status, !notes.empty() && added == 0);
  }
  // RemoveRule
  std::vector<AiAccessRule> rules = aiAccessRulesFromSettings(settings());
  // Reached by elimination: an action that no branch above takes ends up removing rules, so a new
  // action needs its branch before this point.
  std::vector<std::u16string> removed;
  std::vector<std::u16string> notes;
  for (const std::u16string& path : paths) {
    const AiAccessRemoval removal = removeAiAccessRulesFor(rules, path, folders);
    for (const std::u16string& description : removal.removed) {
      logAiAccessChange(place, u"removed - " + description);
      removed.push_back(description);
    }
    // Noted even when no rule was removed, since a rule above the path may be what allows it.
    if (!removal.stillAllowedBy.empty())
      notes.push_back(path + u" - still allowed by: " + removal.stillAllowedBy);
  }
  // Applied before the message box opens, so the removal does not wait for the user to close it.
  if (!removed.empty()) applyAiAccessRules(rules);
  if (notes.empty()) {
    return setStatus(removed.empty() ? u"No AI access rule names this."
                                     : u"AI access removed: " + removed.front());
  }
  std::u16string text;
  for (const std::u16string& note : notes) text += note + u"\n";
  text +=
      u"\nTo stop that, change or remove the rule above it - or exclude this path (AI Access > Exclude...).";
  showAiAccessMessage(host_.dialogOwner(),
                      removed.empty() ? u"No rule names exactly this - it is allowed through a rule above it"
                                      : u"The rule was removed, but AI clients may still read it",
                      text, 2);
}

void AiAccessComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.calls = peers.take<IAiCallProtection>(), .badges = peers.take<IAiBadges>()});
}

// Offers the one object under three interfaces, so that the peers depend on these and not on the
// class.
void AiAccessComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IAiAccessPolicy>(*this);
  peers.offer<IAiAccessRulesEditor>(*this);
  peers.offer<IAiAccessViews>(*this);
}

}  // namespace qv::app
