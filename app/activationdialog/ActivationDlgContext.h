#pragma once
// What the opener of the Activation dialog passes, and the call that runs it.

#include <string>
#include <vector>

#include "alerts/activation/Activation.h"
#include "alerts/activation/MonitorDefinition.h"
#include "core/time/TimeZoneRules.h"

class QWidget;

namespace qv::app {

struct ActivationDlgTarget {
  ActivationTarget kind = ActivationTarget::alert;
  std::u16string id;
  std::u16string name;
};

struct ActivationDlgContext {
  ResourceClass resourceClass = ResourceClass::light;
  bool showOnFire = false;  // the target is an alert: what it activates when it fires
  std::vector<ActivationDlgTarget> targets;
  const TimeZoneRules* timeZoneRules = nullptr;
  std::u16string targetName;
  bool forensic = false;
};

// Runs the dialog over `owner`. On OK the activation (and the onFire list, when given) take the edits
// and the result is true; otherwise nothing changes.
bool editActivation(QWidget* owner, Activation& activation, std::vector<OnFireActivation>* onFire,
                    const ActivationDlgContext& context);

}  // namespace qv::app
