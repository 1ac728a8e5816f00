#pragma once
// What one capture keeps: the package's description so far (the manifest the capture completes), the
// files it reads with the hits in them, and the user's redaction rules. Made on the window thread from
// what the window has open; the capture reads the files again on its own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/redaction/RedactionRule.h"
#include "core/files/FileIdentity.h"
#include "core/time/TimeValue.h"
#include "evidence/package/EvidenceManifest.h"
#include "formats/profile/FormatContext.h"
#include "sources/text/TextEncoding.h"

namespace qv {

struct EvidenceCaptureHit {
  std::uint64_t resultIndex = 0;
  std::uint64_t recordStart = 0, lineStart = 0;
  std::uint64_t matchBegin = 0, matchEnd = 0;
  RecordTime time;
};

struct EvidenceCaptureSource {
  std::u16string role = u"hits";  // "file" for a whole file
  std::u16string name, path, formatId, sourceId;
  FileIdentity identity;  // all zero: not checked
  std::uint64_t lengthAtCapture = 0;
  TextEncoding encoding;
  std::shared_ptr<const FormatContext> format;
  std::vector<EvidenceCaptureHit> hits;
};

struct EvidenceCaptureRequest {
  EvidenceManifest manifest;  // id, creation, requester, note, reason, search and context filled in
  std::vector<EvidenceCaptureSource> sources;
  bool wholeFile = false;
  std::vector<RedactionRule> userRules;
};

}  // namespace qv
