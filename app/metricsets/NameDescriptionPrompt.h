#pragma once
// Asks for a name and a description in one dialog (Save as Metric Set).

#include <optional>
#include <string>
#include <string_view>
#include <utility>

class QWidget;

namespace qv::app {

struct NameAndDescription {
  std::u16string name;
  std::u16string description;
};

// The entered texts after OK, the name checked by the metric sets' rule; nothing after Cancel.
std::optional<NameAndDescription> promptNameAndDescription(QWidget* owner, std::u16string_view title,
                                                           const NameAndDescription& initial);

}  // namespace qv::app
