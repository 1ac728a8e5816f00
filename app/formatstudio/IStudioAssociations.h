#pragma once
// The folder configuration as the Format Studio's Use For menu writes a profile for the active file.
// The folder configuration implements it; it lives here because it stands above the studio.

#include <optional>
#include <string>

#include "app/formatstudio/FormatStudioCallbacks.h"
#include "core/base/Result.h"

class QWidget;

namespace qv::app {

class IStudioAssociations {
 public:
  virtual ~IStudioAssociations() = default;

  // None when nothing was done (no document, safe mode, the rule dialog cancelled), else the written
  // .varnek or why not.
  virtual std::optional<Result<std::u16string>> applyStudioAssociation(
      FormatStudioCallbacks::Association association, const std::u16string& id, QWidget* parent) = 0;
};

}  // namespace qv::app
