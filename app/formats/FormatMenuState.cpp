/*
 * Decides whether a format menu item is enabled and checked, purely from the id and the facts
 * passed in. Ids that carry a format in their number are decoded first, then the fixed commands
 * are sorted by what they need: a document, folder configuration or being outside safe mode. An
 * empty result means the id is not decided here, which differs from a disabled state.
 */
#include "app/formats/FormatMenuState.h"

#include "app/commands/CommandIds.h"
#include "formats/catalogue/BuiltinFormats.h"

namespace qv::app {

std::optional<FormatItemState> formatMenuItemState(std::uint32_t id, const FormatMenuFacts& facts) {
  // Auto is checked while no View As choice is set, even if a custom profile was picked
  // automatically; that profile's item is then checked too.
  if (id == kViewAsAuto) return FormatItemState{facts.hasDocument, facts.hasDocument && !facts.viewAs};
  if (kBuiltInFormatBand.contains(id)) {
    const auto kind = static_cast<FormatKind>(kBuiltInFormatBand.indexOf(id));
    const bool planned = builtinFormatInfo(kind).status == FormatStatus::Planned;
    // A built-in is checked only when chosen by View As. A file merely detected as this kind
    // leaves the check on Auto.
    return FormatItemState{facts.hasDocument && !planned,
                           facts.hasDocument && facts.viewAs && facts.viewAs->kind == kind};
  }
  if (kCustomFormatBand.contains(id)) {
    const std::size_t position = kCustomFormatBand.indexOf(id);
    // An id past the end gets the disabled default: with 3 entries, position 3 is out of range and
    // must not be indexed.
    if (position >= facts.customEntries.size()) return FormatItemState{};
    const CustomFormatEntry& entry = facts.customEntries[position];
    // Checked however the profile came to be chosen: by hand, by a folder rule or by its own file rules.
    const bool current = facts.current.kind == kFormatCustom && facts.current.customId == entry.id;
    return FormatItemState{facts.hasDocument && entry.isUsable(), facts.hasDocument && current};
  }
  switch (id) {
    case cmd::kReloadCustomFormats:
    case cmd::kOpenCustomFormatsFolder:
    case cmd::kCustomFormatStudio:
    case cmd::kNewCustomFormat:
    case cmd::kCloneBuiltInFormat:
      // These commands work on the profiles themselves, so they need no document.
      return FormatItemState{!facts.safeMode, false};
    case cmd::kEditCustomFormat:
      return FormatItemState{!facts.safeMode && facts.hasDocument && facts.current.kind == kFormatCustom,
                             false};
    case cmd::kSetFormatForFile:
    case cmd::kSetFormatForFolder:
    case cmd::kAddLocalFormatRule:
    case cmd::kEditLocalConfiguration:
      return FormatItemState{facts.hasDocument && facts.folderConfig && !facts.safeMode, false};
    case cmd::kCreateFormatForLog:
      return FormatItemState{!facts.safeMode && facts.hasDocument, false};
    case cmd::kExplainFormatResolution:
    case cmd::kDetectFromContent:
      // The two reports change nothing, so safe mode does not gray them.
      return FormatItemState{facts.hasDocument, false};
    default:
      return std::nullopt;
  }
}

}  // namespace qv::app
