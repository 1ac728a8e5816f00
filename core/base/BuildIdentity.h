#pragma once
// Which build is running: every role can tell it, so it belongs to no one role's library.

#include <string>

namespace qv {

// Six texts in this order; an empty identity has six empty strings.
struct BuildIdentity {
  std::u16string version;
  std::u16string commit;
  std::u16string build;
  std::u16string architecture;
  std::u16string buildDate;
  std::u16string toolchain;
};

}  // namespace qv
