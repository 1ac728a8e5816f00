/*
 * Returns a given filter as it is and replaces a missing one only for an outside client, so the
 * result can still be null, and callers must then take that as no restriction.
 */
#include "search/scan/FileAccessFilter.h"

namespace qv {
namespace {

class RefuseEveryPath final : public FileAccessFilter {
 public:
  bool mayRead(std::u16string_view) const override { return false; }
};

}  // namespace

std::shared_ptr<const FileAccessFilter> effectiveAccessFilter(std::shared_ptr<const FileAccessFilter> given,
                                                              bool outsideClient) {
  if (given || !outsideClient) return given;
  return std::make_shared<RefuseEveryPath>();
}

}  // namespace qv
