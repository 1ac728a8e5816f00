#pragma once
// The one text form of a view's saved state: a JSON object without white space, written for the
// descriptor's kind. The object does not name its kind; its container does.

#include <string>

#include "core/json/JsonNode.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv {

// Appends the state of `descriptor.kind`. Never fails.
void writeViewStateJson(std::u16string& out, const ViewTransferDescriptor& descriptor);

// Fills the state of the descriptor's kind (set beforehand) from the parsed "view" member. On false the
// message is `error` when not empty, else `firstError`, which keeps only the first message of any check;
// the descriptor may then be partly filled and is to be discarded. A kind other than the three gives true
// at once. Bad input never throws.
bool readViewStateJson(std::u16string& firstError, const JsonNode& node, ViewTransferDescriptor& descriptor,
                       std::u16string& error);

// The message of a failed readViewStateJson.
inline const std::u16string& viewStateMessage(const std::u16string& firstError, const std::u16string& error) {
  return error.empty() ? firstError : error;
}

}  // namespace qv
