#pragma once
// The program's two web addresses, the online help's base and the product's home page. They are
// configuration of the build (empty unless the build names them); the executable sets them at start.

#include <string>
#include <string_view>

namespace qv {

inline constexpr int kOnlineHelpAddress = 1;
inline constexpr int kHomeAddress = 0;

void setProductWebAddresses(std::u16string_view onlineHelpBase, std::u16string_view home);

// `kOnlineHelpAddress` gives the online help's base address, any other value the home address; empty
// when the build has none.
std::u16string productWebAddress(int which);

}  // namespace qv
