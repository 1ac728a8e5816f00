// Secrets that only a field's name marks, as an AI client meets them: the TypeScript SDK's client through
// `varnek mcp --stdio` against a window that shows a CSV log whose "password" and "api_token" columns
// hold values with nothing about them that says "secret". Every read-only tool that shows records or
// their fields is asked about them; no answer and no journal line may hold six characters of one.
//
// usage: node secret-columns-tools.mjs write LOG                 (writes the log)
//        node secret-columns-tools.mjs check LOG VARNEK SCOPE    (checks the tools' answers)
//        node secret-columns-tools.mjs journal FOLDER            (checks the investigation journals)
import { writeFileSync } from "node:fs";
import assert from "node:assert/strict";

import { checkedCaller, checkJournals, secretChecks } from "./secret-checks.mjs";

const [mode, target, varnek, scope] = process.argv.slice(2);

// Secret bodies use Q, W, X, Z and J: nothing else in the log has them.
const SECRETS = ["QWXZJ7QWXZJ8QWXZ", "JZXWQ1JZXWQ2JZXW", "XQZJW3XQZJW4XQZJ"];
const LOG =
  "time,user,password,host,api_token\n" +
  `2026-01-01 10:00:00,alice,${SECRETS[0]},db0,none\n` +
  `2026-01-01 10:00:01,bob,hunter-two,db1,${SECRETS[1]}\n` +
  `2026-01-01 10:00:02,carol,"${SECRETS[2]}",db2,none\n`;

const { clean } = secretChecks([...SECRETS, "hunter-two"]);

if (mode === "write") {
  writeFileSync(target, LOG);
  process.exit(0);
}
if (mode === "journal") {
  checkJournals(target, clean, "secret-columns-tools");
  process.exit(0);
}

const { connectToWindow, until } = await import("./window-client.mjs");
const { client } = await connectToWindow(varnek, scope, "varnek-secret-columns-test");
const { answer, count } = checkedCaller(client, clean);

const listed = await until("the log is listed", () => answer("varnek_list_sources", {}),
  (got) => got.sources.length === 1 && got.sources[0].file.sizeBytes > 0);
const sourceId = listed.sources[0].sourceId;
const definition = { sources: [{ kind: "open" }], predicate: { text: "2026" } };
const search = await until("the search sees every record",
  () => answer("varnek_search", { definition, waitMs: 5000, maxResults: 100 }),
  (got) => got.state === "completed" && got.counts.matches >= 3);
const page = await answer("varnek_get_search_results", { searchId: search.searchId, offset: 0, maxResults: 10, withFields: true });
assert.ok(page.results.some((result) => /,bob,/.test(result.preview)), JSON.stringify(page).slice(0, 600));
for (let line = 1; line <= 4; line++) {
  await answer("varnek_get_record", { sourceId, line });
  await answer("varnek_get_records_around", { sourceId, line, before: 2, after: 2 });
}
await answer("varnek_get_source_sample", { sourceId, line: 1, records: 4 });
await answer("varnek_get_current_context", {});
await answer("varnek_detect_format", { sourceId });
for (const groupBy of [["password"], ["api_token"], ["user", "password"]])
  await answer("varnek_aggregate", { searchId: search.searchId, groupBy, top: 10, waitMs: 5000 });
// A format tried on the log from below its header, and a client's own pattern that names the column
// otherwise: neither can tell the values' names, the log's own format still does.
for (const line of [1, 2]) await answer("varnek_preview_format", { sourceId, formatId: "builtin:csv", maxRecords: 4, line });
const renaming = {
  schemaVersion: 1, id: "probe.columns", name: "Columns", framing: { kind: "line" },
  envelope: { pattern: "^(?<t>[^,]*),(?<u>[^,]*),(?<a>[^,]*),(?<h>[^,]*),(?<b>[^,]*)$" },
  fields: [{ id: "t", group: "t" }, { id: "u", group: "u" }, { id: "a", group: "a", role: "message" }, { id: "h", group: "h" }, { id: "b", group: "b" }],
};
const renamed = await answer("varnek_preview_format", { definition: renaming, sourceId, maxRecords: 4 });
assert.ok(renamed.records.length >= 3, JSON.stringify(renamed).slice(0, 400));
await client.close();
console.log(`secret-columns-tools: ${count()} calls, no secret shown`);
process.exit(0);
