#include "app/framehost/components/PeerDirectory.h"

#include <cstdio>
#include <cstdlib>

namespace qv::app {

void* PeerDirectory::only(const std::type_info& type) const {
  const auto found = offers_.find(std::type_index(type));
  const std::size_t offered = found == offers_.end() ? 0 : found->second.size();
  if (offered == 1) return found->second.front();
  // Said before stopping: the message names the interface the window is wired wrong for.
  std::fprintf(stderr, "peer %s: %s\n", type.name(),
               offered == 0 ? "no component offers it" : "several components offer it");
  std::abort();
}

}  // namespace qv::app
