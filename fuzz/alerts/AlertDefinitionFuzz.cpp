// Reads arbitrary UTF-16 text as an alert file, as its embedded activation, schedule and onFire list,
// and as the monitors and activations files, and checks what must hold of every answer: a refusal
// carries a message, and what reads is written in a form that reads again.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alerts/activation/ActivationJson.h"
#include "alerts/activation/ActivationsFile.h"
#include "alerts/activation/MonitorsFile.h"
#include "alerts/activation/ScheduleJson.h"
#include "alerts/checks/AlertChecks.h"
#include "alerts/definitions/AlertDefinitionFile.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void checkAlert(std::u16string_view text) {
  const auto alert = qv::parseAlertDefinition(text);
  require(alert.hasValue() || !alert.problem().empty());
  if (!alert) return;
  const std::u16string written = qv::writeAlertDefinitionJson(*alert);
  const auto again = qv::parseAlertDefinition(written);
  require(again.hasValue());
  require(qv::writeAlertDefinitionJson(*again) == written);
  (void)qv::validateAlertDefinition(*alert);
}

void checkParts(std::u16string_view text) {
  if (const auto schedule = qv::parseSchedule(text)) {
    require(qv::validateSchedule(*schedule).hasValue());
    require(qv::parseSchedule(qv::writeSchedule(*schedule)).value() == *schedule);
  } else {
    require(!schedule.problem().empty());
  }
  if (const auto activation = qv::parseActivationText(text)) {
    const auto again = qv::parseActivationText(qv::activationJson(*activation));
    require(again.hasValue() && qv::activationJson(*again) == qv::activationJson(*activation));
  } else {
    require(!activation.problem().empty());
  }
  if (const auto list = qv::parseOnFireList(text)) {
    require(qv::validateOnFire(*list).hasValue());
    require(qv::parseOnFireList(qv::writeOnFireList(*list)).value() == *list);
  } else {
    require(!list.problem().empty());
  }
  if (const auto monitors = qv::readMonitorsFile(text)) {
    const std::u16string written = qv::writeMonitorsFile(*monitors);
    const auto again = qv::readMonitorsFile(written);
    require(again.hasValue() && qv::writeMonitorsFile(*again) == written);
  }
  if (const auto leases = qv::readActivationsFile(text)) {
    require(qv::readActivationsFile(qv::writeActivationsFile(*leases)).hasValue());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  std::memcpy(text.data(), data, text.size() * 2);
  checkAlert(text);
  checkParts(text);
  return 0;
}
