#pragma once
// How a capture gets the activity of the AI investigation its package names.

#include <functional>
#include <string>

namespace qv {

// Fills the activity as JSON, as text and a warning (empty when none); false when the investigation's
// activity is no longer kept. Runs on the capture's thread.
using AiActivityProducer = std::function<bool(std::string& json, std::string& text, std::u16string& warning)>;

}  // namespace qv
