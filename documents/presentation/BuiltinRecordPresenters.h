#pragma once
// The presenter table the current record uses, filled with this component's presenters.

#include "documents/current/RecordPresenters.h"

namespace qv {

const RecordPresenters& builtinRecordPresenters();

}  // namespace qv
