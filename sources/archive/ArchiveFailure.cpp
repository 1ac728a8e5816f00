/*
 * Maps each archive failure to an error kind and a sentence through one table indexed by the
 * failure's numeric value. archiveFailureError hands the exact failure out beside the coarser
 * Error, so that archiveErrorText can later give the sentence that belongs to it; the error kind
 * alone cannot, since some failures share one.
 */
#include "sources/archive/ArchiveFailure.h"

#include <array>
#include <string_view>

namespace qv {

namespace {

struct FailureRow {
  ErrorKind kind;
  std::u16string_view sentence;
};

// Rows stand in the enum's order: row 2 is Encrypted, which has the same error kind as row 1 and
// differs only in its sentence. A new failure needs its row at the index equal to its value.
constexpr std::array<FailureRow, 10> kFailures{{
    {ErrorKind::InvalidData, u""},
    {ErrorKind::Unsupported,
     u"the archive's format or compression is not supported (Varnek reads ZIP, GZIP, ZSTD, TAR, TAR.GZ, "
     u"TAR.ZST, 7Z, RAR, XZ, TAR.XZ, BZIP2, TAR.BZ2 and LZ4)"},
    {ErrorKind::Unsupported, u"the archive is encrypted - encrypted archives are not supported"},
    {ErrorKind::InvalidData, u"the archive is damaged or truncated"},
    {ErrorKind::LimitExceeded,
     u"a safety limit stopped reading it (entries, size, expansion ratio or decoder memory)"},
    {ErrorKind::Cancelled, u"cancelled"},
    {ErrorKind::IoError, u"it could not be read"},
    {ErrorKind::NotFound, u"it is not there (or the entry is not in the archive)"},
    {ErrorKind::ShareBusy, u"Varnek is reading other compressed files now - it tries again shortly"},
    {ErrorKind::FileChanged, u"the archive file was replaced while it was being read"},
}};

}  // namespace

ErrorKind archiveFailureErrorKind(ArchiveFailure failure) {
  auto index = static_cast<std::size_t>(failure);
  return index < kFailures.size() ? kFailures[index].kind : ErrorKind::InvalidData;
}

std::u16string archiveErrorText(ArchiveFailure failure) {
  auto index = static_cast<std::size_t>(failure);
  return index < kFailures.size() ? std::u16string(kFailures[index].sentence) : std::u16string();
}

Error archiveFailureError(ArchiveFailure* out, ArchiveFailure failure, const char* context) {
  if (out != nullptr) *out = failure;
  return makeError(archiveFailureErrorKind(failure), context);
}

}  // namespace qv
