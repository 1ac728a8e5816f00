#include "core/settings/SettingsCodecs.h"

namespace qv {
namespace {

SettingsCodecs& installed() {
  static SettingsCodecs codecs;
  return codecs;
}

}  // namespace

void installSettingsCodecs(SettingsCodecs codecs) {
  installed() = std::move(codecs);
}

const SettingsCodecs& settingsCodecs() {
  return installed();
}

}  // namespace qv
