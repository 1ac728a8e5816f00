/*
 * Chooses a summary presenter by format kind and runs it. presenterFor tries a custom profile
 * first, then the kinds with a presenter of their own, then the format's family, and
 * summarizeRecord calls what it finds. hasStandardPresenter answers from the kind alone, without
 * the table.
 */
#include "documents/current/RecordPresenters.h"

namespace qv {

namespace {

const RecordPresenter* presenterFor(const FormatContext& format, const RecordPresenters& presenters) {
  if (format.kind == kFormatCustom && format.customFormat) return &presenters.typed;
  switch (format.kind) {
    case kFormatIis:
      return &presenters.w3c;
    case kFormatPgCsv:
      return &presenters.postgresCsv;
    case kFormatPgJson:
      return &presenters.postgresJson;
    case kFormatSyslog3164:
    case kFormatSyslog5424:
      return &presenters.syslog;
    case kFormatApacheCommon:
    case kFormatApacheCombined:
    case kFormatNginx:
      return &presenters.httpAccess;
    case kFormatMySqlSlow:
      return &presenters.slowQuery;
    case kFormatQlikScriptTrace:
      return &presenters.qlikTrace;
    case kFormatFix:
      return &presenters.fix;
    default:
      break;
  }
  // A custom format gets here only without a profile. The other four must be turned away before
  // the family switch, which would give them the standard presenter.
  if (format.kind == kFormatCustom || format.kind == kFormatIni || format.kind == kFormatProperties ||
      format.kind == kFormatEnv || format.kind == kFormatHttp)
    return nullptr;
  switch (builtinFormatInfo(format.kind).family) {
    case FormatFamily::Json:
    case FormatFamily::KeyValue:
    case FormatFamily::Pattern:
    case FormatFamily::Multiline:
      return &presenters.standard;
    default:
      return nullptr;
  }
}

}  // namespace

bool summarizeRecord(const FormatContext& format, const ParsedRecord& record, RecordSummary& summary,
                     const RecordPresenters& presenters) {
  const RecordPresenter* presenter = presenterFor(format, presenters);
  // Either the kind has no presenter or its slot in the table is empty; calling an empty
  // std::function would throw.
  if (presenter == nullptr || !*presenter) return false;
  summary.ok = (*presenter)(format, record, summary);
  return summary.ok;
}

bool hasStandardPresenter(FormatKind kind) {
  const BuiltinFormat& info = builtinFormatInfo(kind);
  // The catalogue entry must be the kind's own, or the family below would belong to another
  // format.
  if (info.kind != kind) return false;
  switch (info.family) {
    case FormatFamily::Json:
    case FormatFamily::KeyValue:
    case FormatFamily::Pattern:
      return kind != kFormatIni && kind != kFormatProperties && kind != kFormatEnv;
    case FormatFamily::Segment:
      return kind == kFormatFix;
    case FormatFamily::Multiline:
      return kind != kFormatHttp;
    case FormatFamily::Text:
    case FormatFamily::Markup:
    case FormatFamily::Delimited:
      return kind == kFormatIis || kind == kFormatPgCsv;
  }
  return false;
}

}  // namespace qv
