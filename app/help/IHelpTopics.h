#pragma once
// The Help pages as the window's other parts open them: a dialog's help button or a refusal's Help
// choice names its topic.

#include <string_view>

namespace qv::app {

class IHelpTopics {
 public:
  virtual ~IHelpTopics() = default;

  // Opens the topic's page ("index" for an unknown topic); the outcome is the status text.
  virtual void openHelpTopic(std::u16string_view topic) = 0;
};

}  // namespace qv::app
