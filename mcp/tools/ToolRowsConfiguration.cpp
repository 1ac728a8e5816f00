/*
 * Appends the rows of the tools that change alerts, Saved Searches, Metric Sets and evidence, and
 * of those that read evidence, jobs, file hashes, investigation activity and documentation. The
 * rows are data: no handler is named or run here. A tool that needs the user's permission goes
 * through writingTool with one of three settings keys. Changes to existing alerts, searches and
 * Metric Sets share one pattern: the client reads the object, then sends back the version or
 * content it read, so that a change made in between can be noticed.
 */
#include "mcp/tools/ToolRows.h"

namespace qv::mcp {

// Adds to the end of rows and leaves earlier entries alone, so the order below is the order in the
// vector. Nothing looks for an existing name: a second call on the same vector would add each tool
// twice.
void appendConfigurationTools(std::vector<ToolSpec>& rows) {
  // The schema comes from saveAlertSchema, which uses the same alert definition macro as
  // varnek_validate_alert, so the checked and the saved shape are described by one text. A new
  // alert needs only alert; a change adds, for example, alertNumber 3 and expectedVersion 7, the
  // version the client read.
  rows.push_back(writingTool(
      toolRow(
          "varnek_save_alert", "alert_save", "Create or change an alert", kAreaConfiguration,
          "Creates an alert, or changes one (alertId or alertNumber with expectedVersion = the version you "
          "read). Needs Allow AI to manage alerts; otherwise not_allowed. A changed definition replaces the "
          "old one at once; its incidents stay. Check it first with varnek_validate_alert, and ask the user "
          "before saving.",
          saveAlertSchema()),
      "mcp.allowAlertManage"));
  // enabled carries the wanted state, so the call sets rather than toggles: sending true twice
  // asks for the same state both times. alertId and alertNumber are alternatives, so neither is
  // listed as required; that one of them names the alert is said in the description.
  rows.push_back(writingTool(
      toolRow(
          "varnek_set_alert_enabled", "alert_enable", "Enable or disable an alert", kAreaConfiguration,
          "Enables or disables an alert (alertId or alertNumber, expectedVersion = the version you read). "
          "Needs Allow AI to manage alerts. Disabling stops it at once; its incidents stay.",
          R"({"type":"object","properties":{)"
          R"("enabled":{"type":"boolean"},)"
          R"("expectedVersion":{"type":"integer","minimum":1},)"
          R"("alertId":{"type":"string"},)"
          R"("alertNumber":{"type":"integer","minimum":1})"
          R"(},"required":["enabled","expectedVersion"],"additionalProperties":false})"),
      "mcp.allowAlertManage"));
  // expectedVersion is required here but optional in varnek_save_alert, because a delete concerns
  // an existing alert. If the client read version 4 and the alert has since moved to 5, sending 4
  // is described as a conflict.
  rows.push_back(writingTool(
      toolRow(
          "varnek_delete_alert", "alert_delete", "Delete an alert", kAreaConfiguration,
          "Deletes an alert (alertId or alertNumber, expectedVersion = the version you read); conflict when "
          "it changed since. Needs Allow AI to manage alerts; otherwise not_allowed. The alert's incidents "
          "stay in the history. Ask the user before deleting.",
          R"({"type":"object","properties":{)"
          R"("expectedVersion":{"type":"integer","minimum":1},)"
          R"("alertId":{"type":"string"},)"
          R"("alertNumber":{"type":"integer","minimum":1})"
          R"(},"required":["expectedVersion"],"additionalProperties":false})"),
      "mcp.allowAlertManage"));
  // The $ref starts at the schema's root, so $defs must stay a top-level member beside properties.
  // The spaces around the macro name are needed: directly after a closing quote the name would be
  // read as a literal suffix, and directly before the next R it would merge into another
  // identifier.
  rows.push_back(writingTool(
      toolRow("varnek_save_search", "saved_save", "Save a search", kAreaConfiguration,
              "Saves a search definition as a Saved Search under name, new or replacing savedSearchId at "
              "expectedVersion (the version you read). Needs Allow AI to save searches and Metric Sets; "
              "otherwise not_allowed. Ask the user before saving.",
              R"({"type":"object","properties":{)"
              R"("definition":{"$ref":"#/$defs/definition"},)"
              R"("name":{"type":"string","minLength":1,"maxLength":100},)"
              R"("description":{"type":"string"},)"
              R"("savedSearchId":{"type":"string"},)"
              R"("expectedVersion":{"type":"integer","minimum":1})"
              R"(},"required":["definition","name"],"additionalProperties":false,)"
              R"("$defs":{"definition":)" VARNEK_SEARCH_DEFINITION_SCHEMA R"(},)"
              R"("examples":[{"name":"Timeouts","definition":{"query":"timed out","mode":"text"}}]})"),
      "mcp.allowSearchSave"));
  // A Saved Search has no number as an alert has, so its id is the one way to name it. The
  // settings key is the same as for saving: one permission covers creating, replacing and
  // deleting.
  rows.push_back(writingTool(
      toolRow(
          "varnek_delete_saved_search", "saved_delete", "Delete a Saved Search", kAreaConfiguration,
          "Deletes a Saved Search (savedSearchId, expectedVersion = the version you read); conflict when it "
          "changed since. Needs Allow AI to save searches and Metric Sets; otherwise not_allowed. Ask the "
          "user before deleting.",
          R"({"type":"object","properties":{)"
          R"("savedSearchId":{"type":"string"},)"
          R"("expectedVersion":{"type":"integer","minimum":1})"
          R"(},"required":["savedSearchId","expectedVersion"],"additionalProperties":false})"),
      "mcp.allowSearchSave"));
  // A Metric Set is guarded by its content instead of a version number: the client returns the
  // content it read as expectedContent, and the set is replaced only while it still equals that.
  // The schema asks for 1 to 64 metrics, so an empty list does not fit.
  rows.push_back(writingTool(
      toolRow(
          "varnek_save_metric_set", "metric_set_save", "Save a Metric Set", kAreaConfiguration,
          "Saves a Metric Set of up to 64 metrics under name, new or replacing metricSetId when its content "
          "still equals expectedContent (the content you read). Needs Allow AI to save searches and Metric "
          "Sets; otherwise not_allowed. Ask the user before saving.",
          R"({"type":"object","properties":{)"
          R"("name":{"type":"string","minLength":1,"maxLength":64},)"
          R"("metrics":{"type":"array","items":{"type":"object"},"minItems":1,"maxItems":64},)"
          R"("description":{"type":"string"},)"
          R"("metricSetId":{"type":"string"},)"
          R"("expectedContent":{"type":"string"})"
          R"(},"required":["name","metrics"],"additionalProperties":false})"),
      "mcp.allowSearchSave"));
  // expectedContent is required here but optional when saving, where a new set has no earlier
  // content. The schema takes any string as metricSetId; the exception for built-in sets is told
  // in the description.
  rows.push_back(writingTool(
      toolRow(
          "varnek_delete_metric_set", "metric_set_delete", "Delete a Metric Set", kAreaConfiguration,
          "Deletes a Metric Set the user or an AI client saved (metricSetId, expectedContent = the content "
          "you read); built-in sets cannot be deleted. Needs Allow AI to save searches and Metric Sets; "
          "otherwise not_allowed. Ask the user before deleting.",
          R"({"type":"object","properties":{)"
          R"("metricSetId":{"type":"string"},)"
          R"("expectedContent":{"type":"string"})"
          R"(},"required":["metricSetId","expectedContent"],"additionalProperties":false})"),
      "mcp.allowSearchSave"));
  // Only searchId is required and pinned defaults to true, so {"searchId":7} pins search 7 and
  // adding "pinned":false unpins it. contextRecords belongs to preserveEvidence. The final true
  // marks the row as additive.
  rows.push_back(writingTool(
      toolRow(
          "varnek_pin_search", "search_pin", "Pin or unpin a search", kAreaSearchResults,
          "Pins a search an AI client started so that Varnek keeps its results (pinned false unpins), and "
          "with preserveEvidence keeps the matched records and contextRecords around them before the logs "
          "rotate. Needs Allow AI to save evidence and pin searches; otherwise not_allowed. Ask the user "
          "first.",
          R"({"type":"object","properties":{)"
          R"("searchId":{"type":"integer","minimum":1},)"
          R"("pinned":{"type":"boolean","description":"Pin (default true) or unpin."},)"
          R"("preserveEvidence":{"type":"boolean"},)"
          R"("contextRecords":{"type":"integer","minimum":0,"maximum":1000})"
          R"(},"required":["searchId"],"additionalProperties":false})"),
      "mcp.allowEvidenceSave", true));
  // No member is required, because a package can start from a search's results or from
  // evidenceRefs. Context is given in records, up to 1000 on each side, or in time, up to 21600000
  // ms on each side, which is 6 hours.
  rows.push_back(writingTool(
      toolRow(
          "varnek_save_evidence", "evidence_save", "Save evidence before the logs rotate", kAreaEvidence,
          "Saves an evidence package - search results or evidenceRefs with context records, correlated "
          "sources, event logs and metrics, and a note - with SHA-256 hashes, before the logs rotate; the "
          "user's redaction rules apply. Needs Allow AI to save evidence and pin searches; otherwise "
          "not_allowed. Ask the user first.",
          R"({"type":"object","properties":{)"
          R"("searchId":{"type":"integer","minimum":1},)"
          R"("results":{"type":"array","items":{"type":"integer","minimum":0},"maxItems":5000},)"
          R"("evidenceRefs":{"type":"array","items":{"type":"object"},"maxItems":1000},)"
          R"("contextRecordsBefore":{"type":"integer","minimum":0,"maximum":1000},)"
          R"("contextRecordsAfter":{"type":"integer","minimum":0,"maximum":1000},)"
          R"("contextTimeBeforeMs":{"type":"integer","minimum":0,"maximum":21600000},)"
          R"("contextTimeAfterMs":{"type":"integer","minimum":0,"maximum":21600000},)"
          R"("correlatedSourceIds":{"type":"array","items":{"type":"string"},"maxItems":16},)"
          R"("correlatedChannels":{"type":"array","items":{"type":"string"},"maxItems":16},)"
          R"("correlatedMetricSets":{"type":"array","items":{"type":"string"},"maxItems":8},)"
          R"("includeParsedRecords":{"type":"boolean"},)"
          R"("note":{"type":"string","maxLength":2000},)"
          R"("linkIncidentId":{"type":"string"},)"
          R"("destination":{"type":"object"},)"
          R"("waitMs":{"type":"integer","minimum":0,"maximum":5000},)"
          R"("fullFileSourceId":{"type":"string"})"
          R"(},"additionalProperties":false,"examples":[{"searchId":1,"contextRecordsBefore":5,"contextRecordsAfter":5,"note":"Timeouts before the crash"}]})"),
      "mcp.allowEvidenceSave", true));
  // A plain toolRow, so listing carries no settings key, unlike saving. With the default limit of
  // 20 the third page starts at offset 40; as the newest come first, a package saved between two
  // calls shifts the older ones by one.
  rows.push_back(toolRow(
      "varnek_list_evidence", "evidence_list", "List saved evidence", kAreaEvidence,
      "Lists the evidence packages in the Evidence Library, newest first, with package id, title, time, "
      "size, who saved it and its verification state, from offset, at most limit (default 20). Read-only.",
      R"({"type":"object","properties":{)"
      R"("offset":{"type":"integer","minimum":0},)"
      R"("limit":{"type":"integer","minimum":1,"maximum":100})"
      R"(},"additionalProperties":false})"));
  // Without artifact the call reads the manifest. With one, offset and maxBytes select a part:
  // 150000 bytes at maxBytes 65536 take three calls, from 0, 65536 and 131072. Sources page
  // separately through sourceOffset.
  rows.push_back(toolRow(
      "varnek_get_evidence", "evidence_get", "Read a saved evidence package", kAreaEvidence,
      "Reads an evidence package: its manifest, or one artifact from offset (maxBytes), its hits and sources "
      "paged. The text is as the package stores it, after redaction; waitMs waits for a package still "
      "being written. Read-only.",
      R"({"type":"object","properties":{)"
      R"("packageId":{"type":"string"},)"
      R"("artifact":{"type":"string"},)"
      R"("offset":{"type":"integer","minimum":0},)"
      R"("maxBytes":{"type":"integer","minimum":1024,"maximum":65536},)"
      R"("fields":{"type":"array","items":{"type":"string"},"maxItems":32},)"
      R"("maxHits":{"type":"integer","minimum":0,"maximum":200},)"
      R"("sourceOffset":{"type":"integer","minimum":0},)"
      R"("maxSources":{"type":"integer","minimum":0,"maximum":500},)"
      R"("waitMs":{"type":"integer","minimum":0,"maximum":5000})"
      R"(},"required":["packageId"],"additionalProperties":false})"));
  // Every artifact is hashed again on each call, so the work grows with the size of the package. A
  // differing hash counts as changed, an absent artifact as missing.
  rows.push_back(toolRow(
      "varnek_verify_evidence", "evidence_verify", "Verify an evidence package", kAreaEvidence,
      "Verifies an evidence package: recomputes the SHA-256 of every artifact and compares them with its "
      "manifest; answers intact, changed or missing per artifact and for the whole package. "
      "Read-only.",
      R"({"type":"object","properties":{)"
      R"("packageId":{"type":"string"})"
      R"(},"required":["packageId"],"additionalProperties":false})"));
  // Marked as writing although the call deletes nothing itself: it leaves a request for the user
  // to decide. A successful answer therefore does not mean that the package is gone.
  rows.push_back(writingTool(
      toolRow(
          "varnek_delete_evidence", "evidence_delete", "Ask to delete an evidence package", kAreaEvidence,
          "Asks the user to delete an evidence package (packageId, with a reason): Varnek shows the request "
          "and the user confirms or rejects it in the Evidence Library; nothing is deleted by this call. "
          "Needs Allow AI to save evidence and pin searches. Ask the user first.",
          R"({"type":"object","properties":{)"
          R"("packageId":{"type":"string"},)"
          R"("reason":{"type":"string","maxLength":500})"
          R"(},"required":["packageId"],"additionalProperties":false})"),
      "mcp.allowEvidenceSave"));
  // The enums are closed lists, so a new job type, origin or status has to be added here before a
  // client can filter by it within the schema.
  rows.push_back(toolRow(
      "varnek_list_jobs", "jobs_list", "List Varnek's background jobs", kAreaJobs,
      "Lists Varnek's background jobs (searches, indexing, exports, evidence, incidents, archives, hashes) "
      "of this run or the previous one, filtered by type, origin, status and resultId, from offset, at most "
      "limit (default 20). Read-only.",
      R"({"type":"object","properties":{)"
      R"("offset":{"type":"integer","minimum":0},)"
      R"("limit":{"type":"integer","minimum":1,"maximum":100},)"
      R"("type":{"type":"string","enum":["search","index","export","evidence","incident","archive","hash","other"]},)"
      R"("origin":{"type":"string","enum":["user","aiClient","alert","varnek"]},)"
      R"("status":{"type":"string","enum":["running","completed","incomplete","failed","cancelled"]},)"
      R"("session":{"type":"string","enum":["current","previous"]},)"
      R"("resultId":{"type":"string","maxLength":200})"
      R"(},"additionalProperties":false,)"
      R"("examples":[{"type":"search","origin":"aiClient","session":"current","limit":20}]})"));
  // Works in two steps, which is why nothing is required: the first call gives paths or sourceIds
  // and waits up to waitMs, and a later one passes the answered hashId to ask again. The schema
  // caps each list at 100 entries.
  rows.push_back(toolRow(
      "varnek_hash_files", "hash_files", "Calculate files' SHA-256", kAreaFileHash,
      "Calculates the SHA-256 of files the AI access rules allow (paths) or of open sources (sourceIds), at "
      "most 100, in the background; waits up to waitMs (default 5000) and answers a hashId to ask again. Use "
      "it before sha256sum. Reads the files; writes nothing.",
      R"({"type":"object","properties":{)"
      R"("paths":{"type":"array","items":{"type":"string"},"maxItems":100},)"
      R"("sourceIds":{"type":"array","items":{"type":"string"},"maxItems":100},)"
      R"("hashId":{"type":"integer","minimum":1},)"
      R"("waitMs":{"type":"integer","minimum":0,"maximum":30000},)"
      R"("description":{"type":"string","maxLength":200})"
      R"(},"additionalProperties":false})"));
  // The schema offers no investigation id, so a client can ask only for the one its own calls are
  // recorded under. With maxEvents 50 and 120 recorded calls, calls 71 to 120 are answered.
  rows.push_back(toolRow(
      "varnek_get_investigation", "investigation_get", "Read your own investigation activity",
      kAreaInvestigation,
      "Reads the investigation this client's calls are recorded under: its id, title, times and the last "
      "maxEvents calls (default 50) with what each read and decided, as the user sees them in Varnek's "
      "Investigation Activity. Read-only.",
      R"({"type":"object","properties":{)"
      R"("maxEvents":{"type":"integer","minimum":1,"maximum":200})"
      R"(},"additionalProperties":false})"));
  // Built without writingTool, and so without a settings key, because it changes only the record
  // of AI activity. Calls made earlier stay with the investigation that ends, so it has to come
  // before the work it is to cover.
  rows.push_back(toolRow(
      "varnek_start_investigation", "investigation_start", "Begin a new investigation", kAreaInvestigation,
      "Ends this client's current investigation and begins a new one with the given title, so that the user "
      "sees the next calls as a separate investigation in Varnek's Investigation Activity. Changes only the "
      "record of AI activity.",
      R"({"type":"object","properties":{)"
      R"("title":{"type":"string","minLength":1,"maxLength":120})"
      R"(},"additionalProperties":false})"));
  // Kept in a variable so that local can be set before the row is added. No argument is required;
  // the ids in the answer are what varnek_get_knowledge takes.
  ToolSpec listKnowledge = toolRow(
      "varnek_list_knowledge", "knowledge_list", "Find Varnek documentation for this build", kAreaKnowledge,
      "Finds topics of Varnek's own documentation for this exact build, offline: by query, capability, "
      "tool, format, audience or kind; without arguments the featured topics. Each topic has an id for "
      "varnek_get_knowledge. Prefer it over memory or the web for what Varnek means. Read-only.",
      R"({"type":"object","properties":{)"
      R"("query":{"type":"string","maxLength":200},)"
      R"("capability":{"type":"string","maxLength":64},)"
      R"("tool":{"type":"string","maxLength":64},)"
      R"("format":{"type":"string","maxLength":32},)"
      R"("audience":{"type":"string","enum":["ai","human","both"]},)"
      R"("kind":{"type":"string","enum":["concept","workflow","help","reference"]},)"
      R"("all":{"type":"boolean"},)"
      R"("offset":{"type":"integer","minimum":0},)"
      R"("maxTopics":{"type":"integer","minimum":1,"maximum":100})"
      R"(},"additionalProperties":false,"examples":[{"query":"rotating logs"}]})");
  listKnowledge.local = true;
  // push_back stores a copy, so local must be set by now: a later change to listKnowledge would
  // not reach the vector.
  rows.push_back(listKnowledge);
  // Long topics are read in parts: 30000 bytes at the default 12288 take three calls. The client
  // continues from the position the answer gives instead of working it out.
  ToolSpec getKnowledge = toolRow(
      "varnek_get_knowledge", "knowledge_get", "Read one Varnek documentation topic", kAreaKnowledge,
      "Reads one documentation topic by id (from varnek_list_knowledge), from offset, at most maxBytes "
      "(default 12288); the answer says where the next part starts. The topics are checked with SHA-256 "
      "(knowledge_corrupt when one fails). Read-only.",
      R"({"type":"object","properties":{)"
      R"("id":{"type":"string","minLength":1,"maxLength":200},)"
      R"("offset":{"type":"integer","minimum":0},)"
      R"("maxBytes":{"type":"integer","minimum":1024,"maximum":65536})"
      R"(},"required":["id"],"additionalProperties":false,"examples":[{"id":"start/how-to-use-knowledge"}]})");
  // Local like the listing, so finding a topic and reading it are both answered by the relay.
  getKnowledge.local = true;
  rows.push_back(getKnowledge);
}

}  // namespace qv::mcp
