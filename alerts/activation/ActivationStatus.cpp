/*
 * Words a status for people, either as dormant with the first known cause or as its reasons with
 * their ends.
 */
#include "alerts/activation/ActivationStatus.h"

#include "core/time/TimeText.h"

namespace qv {

std::u16string_view activationReasonKindName(ActivationReasonKind kind) {
  switch (kind) {
    case ActivationReasonKind::always:
      return u"always";
    case ActivationReasonKind::window:
      return u"schedule";
    default:
      return u"lease";
  }
}

std::u16string activationStateText(const ActivationStatus& status,
                                   const std::function<std::u16string(std::int64_t)>& timeText) {
  const auto timeOf = [&timeText](std::int64_t ticks) {
    return timeText ? timeText(ticks) : formatRecordTimeIso(ticks);
  };
  // An active status without reasons is worded as dormant too, since the loop below would leave
  // the text empty. An unknown time zone takes precedence over a next window.
  if (!status.active || status.reasons.empty()) {
    if (status.zoneUnknown) return u"Dormant - its time zone is not on this computer";
    if (status.nextWindowStart != 0) return u"Dormant - next window " + timeOf(status.nextWindowStart);
    return u"Dormant";
  }
  std::u16string text;
  for (const ActivationReason& reason : status.reasons) {
    if (!text.empty()) text += u"; ";
    text += reason.text;
    // An always reason has no end to tell; for the others an until of 0 reads "until revoked".
    if (reason.kind == ActivationReasonKind::always) continue;
    text += reason.until != 0 ? u" - until " + timeOf(reason.until) : std::u16string(u" - until revoked");
  }
  return text;
}

}  // namespace qv
