/*
 * Keeps both addresses in one process-wide record, written and read under its lock, so a reader
 * never sees a string half replaced.
 */
#include "core/help/ProductWebAddress.h"

#include <mutex>

namespace qv {
namespace {

struct WebAddresses {
  std::mutex lock;
  std::u16string onlineHelp;
  std::u16string home;
};

WebAddresses& webAddresses() {
  static WebAddresses addresses;
  return addresses;
}

}  // namespace

void setProductWebAddresses(std::u16string_view onlineHelpBase, std::u16string_view home) {
  WebAddresses& addresses = webAddresses();
  const std::lock_guard guard(addresses.lock);
  addresses.onlineHelp = onlineHelpBase;
  addresses.home = home;
}

std::u16string productWebAddress(int which) {
  WebAddresses& addresses = webAddresses();
  const std::lock_guard guard(addresses.lock);
  // The result is copied before the guard is released, so later changes cannot touch it.
  return which == kOnlineHelpAddress ? addresses.onlineHelp : addresses.home;
}

}  // namespace qv
