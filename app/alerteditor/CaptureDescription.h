#pragma once
// An alert's evidence in words for the editor's summary line and the Manage Alerts list:
// "5 records before and 5 after in app.log; System (critical and errors) 5 min before and 5 min after".

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/definitions/CaptureItem.h"

namespace qv::app {

// `triggerFile` names the trigger's own file ("the file" when empty); `setName` names a Metric Set by its
// id (the id itself when not given).
std::u16string describeCaptureItems(const std::vector<CaptureItem>& items, std::u16string_view triggerFile,
                                    const std::function<std::u16string(std::u16string_view)>& setName = {});

}  // namespace qv::app
