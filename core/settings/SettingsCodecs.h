#pragma once
// What the settings file needs to know about texts whose meaning belongs to engines above the core
// (format ids, dated-name patterns, search and metric definitions). The application installs them
// once at start, before other threads run; where one is missing the settings keep the text as it
// stands, so nothing the user saved is lost.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/SettingValues.h"

namespace qv {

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
  std::function<SettingError(std::string_view)> checkMetricDefinition;
};

void installSettingsCodecs(SettingsCodecs codecs);
const SettingsCodecs& settingsCodecs();

}  // namespace qv
