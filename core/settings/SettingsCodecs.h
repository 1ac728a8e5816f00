#pragma once
// What the settings file and registry need to know about texts whose meaning belongs to engines
// above the core (format ids, dated-name patterns, search and metric definitions, the MCP display
// name). The application installs them once at start, before other threads run. Where a canonical
// form is missing the settings keep the text as it stands, so nothing the user saved is lost; a
// check is never missing: without an engine's own, the core checks what it can alone.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/SettingValues.h"

namespace qv {

inline constexpr std::size_t kMaxDisplayNameUnits = 64;

struct SettingsCodecs {
  // The keys of the built-in formats in kind order: the line tool keeps one mode per format key.
  std::vector<std::string> builtinFormatKeys;
  // The canonical text of a format id, or nothing when the text names no usable format.
  std::function<std::optional<std::u16string>(std::u16string_view)> canonicalFormatId;
  // The canonical text of a dated file-name pattern, or nothing when the text is not one.
  std::function<std::optional<std::u16string>(std::u16string_view)> canonicalNamePattern;
  // Whether a search definition's JSON text reads and passes its checks.
  std::function<bool(std::string_view)> isUsableSearchDefinition;
  // Whether a search definition names a document open in this run (such sessions are not kept).
  std::function<bool(std::string_view)> hasSessionSource;
  // Nothing when a metric definition's JSON text reads, else the message why not.
  std::function<Checked<void>(std::string_view)> checkMetricDefinition;
  // Nothing when the MCP display name may be used once trimmed, else the message why not.
  std::function<Checked<void>(std::u16string_view)> checkDisplayName;
};

// The checks the core makes alone: a search or metric definition must be a JSON object within the
// limits of stored JSON, and the display name a plain label of at most kMaxDisplayNameUnits.
SettingsCodecs defaultSettingsCodecs();

// Checks left empty in `codecs` are those of defaultSettingsCodecs().
void installSettingsCodecs(SettingsCodecs codecs);
// The installed codecs; the defaults until something else is installed.
const SettingsCodecs& settingsCodecs();

}  // namespace qv
