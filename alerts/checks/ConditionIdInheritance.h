#pragma once
// Condition ids carried from the stored version of an alert to its edited version, so that a condition
// keeps its name in evaluation traces and incidents across edits.

#include "alerts/definitions/AlertDefinition.h"

namespace qv {

// Gives nodes of `edited` without an id the id of their counterpart in `stored`, never one already used,
// and raises the edited counters to the stored ones. The caller then numbers the nodes still without an
// id (assignConditionIds), above the counters, so a removed condition's id is never handed out again.
void inheritConditionIds(AlertDefinition& edited, const AlertDefinition& stored);

}  // namespace qv
