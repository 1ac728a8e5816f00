// Reads arbitrary bytes as a format profile file and checks what must hold of every answer: a refused
// text has one error and no definition, every message has a severity the reader gives, and the
// normalised text of a definition reads back to a definition whose own text is the same (the writer's
// form is a fixed point), unless that text outgrows the reader's limits.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/custom/FormatDefinitionFile.h"
#include "formats/profile/ProfileReader.h"
#include "formats/profile/ProfileWriter.h"
#include "formats/samples/SamplesFile.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool refusedForItsLimits(const qv::ProfileReadResult& result) {
  const std::u16string& message = result.diagnostics.at(0).message;
  return message == u"The definition is larger than 1 MB" ||
         message.starts_with(u"Not valid JSON: Nesting too deep") ||
         message.starts_with(u"Not valid JSON: Too many values");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qv::ProfileReadResult first = qv::readFormatProfile(text);
  if (!first.definition) {
    require(first.diagnostics.size() == 1 && first.diagnostics[0].severity == qv::DiagnosticSeverity::Error);
  }
  for (const auto& diagnostic : first.diagnostics) {
    require(diagnostic.severity != qv::DiagnosticSeverity::Info);
    require(!diagnostic.message.empty());
  }

  if (first.definition) {
    const std::string written = qv::definitionJsonText(*first.definition);
    const qv::ProfileReadResult second = qv::readFormatProfile(written);
    if (second.definition) {
      require(qv::definitionJsonText(*second.definition) == written);
    } else {
      require(refusedForItsLimits(second));
    }
    require(qv::definitionJsonCompact(*first.definition).size() > 0);
  }

  // The same bytes as a samples file, and through the compiler: neither may fail in any other way than
  // by an answer.
  if (auto samples = qv::readSamplesFile(text)) {
    require(samples->size() <= qv::kMaxFormatSamples);
    const std::string written = qv::writeSamplesFile(*samples);
    const auto again = qv::readSamplesFile(written);
    require(again && qv::writeSamplesFile(*again) == written);
  }
  const qv::ParsedFormatText parsed = qv::parseFormatDefinition(text);
  require((parsed.compiled != nullptr) == first.definition.has_value());
  return 0;
}
