#pragma once
// Time-zone rules for activation tests: "UTC", and "Central", one hour ahead of UTC and two in summer
// 2026 (29 March 01:00 UTC to 25 October 01:00 UTC); every other zone is unknown.

#include <memory>

#include "alerts/activationservice/ActivationService.h"
#include "core/time/TimeText.h"

namespace qv::test {

inline std::int64_t utcAt(const char* text) {
  return *parseIsoUtc(std::string_view(text));
}

inline constexpr std::int64_t kTestHour = 36'000'000'000;
inline constexpr std::int64_t kTestMinute = 600'000'000;

class CentralRules : public TimeZoneRules {
 public:
  std::optional<std::int64_t> toZoneTime(std::u16string_view zone, std::int64_t ticks) const override {
    if (ticks <= 0) return std::nullopt;
    if (zone == u"UTC") return ticks;
    if (zone != u"Central") return std::nullopt;
    const bool summer =
        ticks >= utcAt("2026-03-29T01:00:00.000Z") && ticks < utcAt("2026-10-25T01:00:00.000Z");
    return ticks + (summer ? 2 : 1) * kTestHour;
  }
};

inline ActivationService::Target targetOf(ActivationTarget kind, std::u16string id,
                                          ActivationBase base = ActivationBase::whenActivated,
                                          ResourceClass resource = ResourceClass::light) {
  ActivationService::Target target;
  target.kind = kind;
  target.name = u"name of " + id;
  target.id = std::move(id);
  target.activation.base = base;
  target.resource = resource;
  return target;
}

inline std::shared_ptr<const TimeZoneRules> centralRules() {
  return std::make_shared<CentralRules>();
}

}  // namespace qv::test
