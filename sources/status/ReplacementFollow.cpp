/*
 * Opens the file now at the followed path and fills a Replacement only once its identity and size
 * are known, so an error hands back nothing half-filled.
 */
#include "sources/status/ReplacementFollow.h"

#include "core/time/TimeValue.h"

namespace qv {

Result<Replacement> openReplacement(FileSource& oldSource, const FileIdentity& oldIdentity,
                                    std::u16string_view path) {
  auto opened = FileSource::open(path);
  if (!opened) return opened.error();
  // Identity and size are asked of the opened source, not of the path, which may name another file
  // by then.
  auto identity = (*opened)->identity();
  if (!identity) return identity.error();
  auto size = (*opened)->size();
  if (!size) return size.error();

  Replacement replacement;
  replacement.source = std::move(*opened);
  replacement.identity = *identity;
  replacement.size = *size;
  // Linux names are compared exactly: app.log and App.log are two files.
  if (auto now = oldSource.currentPath(); now && *now != path) {
    replacement.previous = ReplacedFile{oldIdentity, std::u16string(path), std::move(*now), preciseNow()};
  }
  return replacement;
}

}  // namespace qv
