#pragma once
// The find bar as a field menu finds a field's value in a tab. The find bar implements it; it lives here
// because the find bar stands above the field menus.

#include <cstdint>
#include <string>

namespace qv {
struct FindSettings;
}  // namespace qv

namespace qv::app {

class IFieldFinds {
 public:
  virtual ~IFieldFinds() = default;

  // Opens the find bar on the tab with `text` and `query` and finds forward.
  virtual void openAndFind(std::uint32_t viewId, const std::u16string& text, const FindSettings& query) = 0;
};

}  // namespace qv::app
