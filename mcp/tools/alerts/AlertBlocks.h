#pragma once
// The JSON blocks of an alert, its runtime and one kept incident as AI clients read them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {
struct AlertDefinition;
struct AlertRuntimeStatus;
struct AlertEvaluationTrace;
struct KeptRecord;
struct MatchRange;
struct SourceReference;
struct ActivationReason;
}  // namespace qv

namespace qv::mcp {
struct JsonOut;
}

namespace qv::mcp::detail {

// Why the alert is not evaluated: disabled, a problem of its condition, or the file it waits for; empty
// when it is evaluated.
std::u16string alertNotEvaluatedBecause(const AlertDefinition& alert, const AlertRuntimeStatus* status);
// The evidence policy in words; "the trigger only" without items.
std::u16string alertEvidenceText(const AlertDefinition& alert);
// Members of an alert as the list (details off) and the single-alert answer (details on) show it.
void writeAlertJson(JsonOut& out, const AlertDefinition& alert, const AlertRuntimeStatus* status,
                    bool details);
// The member "runtime".
void writeAlertRuntimeJson(JsonOut& out, const AlertRuntimeStatus& status, bool details);
// Members of an alert as a changing tool reports it after the store wrote it.
void writeSavedAlertJson(JsonOut& out, const AlertDefinition& alert,
                         const std::vector<std::u16string>& problems);
// The member "reasons" of an activation: kind, text, until and the occurrence that leased it.
void writeActivationReasons(JsonOut& out, std::string_view key, const std::vector<ActivationReason>& reasons,
                            bool withSinceAndLease);

// The member "source" of a captured file.
void writeCapturedSourceJson(JsonOut& out, const SourceReference& source);
// The member "matches": the character ranges that matched, each {"begin","end"}.
void writeMatchRanges(JsonOut& out, const std::vector<MatchRange>& ranges);
// One kept record as an object, its text cut to the byte budget.
void writeEvidenceRecordJson(JsonOut& out, const KeptRecord& record, std::size_t maxTextBytes);
// The member "trace": why the alert fired, at most `maxTraceSamples` samples per metric condition.
void writeEvaluationTraceJson(JsonOut& out, const AlertEvaluationTrace& trace, std::size_t maxTraceSamples);
std::u16string_view conditionKindName(std::uint8_t kind);
// "completeness" and at most 20 "partialReasons" of at most 400 characters each.
void writeCompleteness(JsonOut& out, bool complete, const std::vector<std::u16string>& partialReasons);

}  // namespace qv::mcp::detail
