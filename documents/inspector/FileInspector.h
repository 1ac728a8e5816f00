#pragma once
// The Inspector's content for a file tab, from the session's state and what the main frame gathered.

#include <cstdint>

#include "documents/inspector/InspectorContext.h"
#include "documents/inspector/InspectorModel.h"

namespace qv {

InspectorModel buildFileInspector(std::uint32_t viewId, const InspectorDocument& document,
                                  const InspectorContext& context);

}  // namespace qv
