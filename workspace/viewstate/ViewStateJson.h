#pragma once
// The one text form of a view's saved state: a JSON object without white space, written for the
// descriptor's kind. The object does not name its kind; its container does.

#include <string>

#include "core/base/Checked.h"
#include "core/json/JsonNode.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv {

// Appends the state of `descriptor.kind`. Never fails.
void writeViewStateJson(std::u16string& out, const ViewTransferDescriptor& descriptor);

// The descriptor with the state of its kind (set beforehand) read from the parsed "view" member, or the
// first fault found. A kind other than the three is returned as it is. Bad input never throws.
Checked<ViewTransferDescriptor> readViewStateJson(const JsonNode& node, ViewTransferDescriptor descriptor);

}  // namespace qv
