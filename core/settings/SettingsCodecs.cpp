/*
 * Holds the one process-wide set of settings codecs that readers fetch through settingsCodecs().
 * It starts as the core's own checks, and installSettingsCodecs() assigns over it in place, so
 * references handed out earlier see the new functions.
 */
#include "core/settings/SettingsCodecs.h"

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

Checked<void> checkJsonObject(std::string_view json) {
  const JsonParseResult parsed = parseJson(utf8ToUtf16(json), kDefaultJsonLimits);
  if (!parsed.node) return Refusal(parsed.error);
  if (parsed.node->kind != JsonKind::Object) return Refusal(u"the definition is not a JSON object");
  return {};
}

SettingsCodecs& installed() {
  static SettingsCodecs codecs = defaultSettingsCodecs();
  return codecs;
}

}  // namespace

SettingsCodecs defaultSettingsCodecs() {
  SettingsCodecs codecs;
  // The message of checkJsonObject is dropped here, since this check answers only yes or no.
  codecs.isUsableSearchDefinition = [](std::string_view json) { return checkJsonObject(json).hasValue(); };
  codecs.checkMetricDefinition = checkJsonObject;
  codecs.checkDisplayName = [](std::u16string_view text) {
    return checkLabelText(text, kMaxDisplayNameUnits);
  };
  return codecs;
}

void installSettingsCodecs(SettingsCodecs codecs) {
  SettingsCodecs defaults = defaultSettingsCodecs();
  // Calling an empty std::function throws, so a missing check is filled in. The canonical-form
  // functions may stay empty; readers test them before the call.
  if (!codecs.isUsableSearchDefinition)
    codecs.isUsableSearchDefinition = std::move(defaults.isUsableSearchDefinition);
  if (!codecs.checkMetricDefinition) codecs.checkMetricDefinition = std::move(defaults.checkMetricDefinition);
  if (!codecs.checkDisplayName) codecs.checkDisplayName = std::move(defaults.checkDisplayName);
  installed() = std::move(codecs);
}

const SettingsCodecs& settingsCodecs() {
  return installed();
}

}  // namespace qv
