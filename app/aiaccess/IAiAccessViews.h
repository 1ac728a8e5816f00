#pragma once
// AI access as the Explorer's rows show a file's or a folder's access and its menu changes it. AI
// access implements it.

#include <string>
#include <string_view>
#include <vector>

#include "app/aiaccess/AiAccessView.h"

namespace qv::app {

class IAiAccessViews {
 public:
  virtual ~IAiAccessViews() = default;

  virtual AiAccessView aiAccessView(const std::u16string& path, bool isFolder) = 0;
  // `place` names where the action was chosen, for the status text.
  virtual void onAiAccessAction(AiAccessAction action, const std::vector<std::u16string>& paths, bool folders,
                                std::u16string_view place) = 0;
};

}  // namespace qv::app
