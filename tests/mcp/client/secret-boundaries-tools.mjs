// Secrets whose name ends one record and whose value opens the next, as an AI client meets them: the
// TypeScript SDK's client through `varnek mcp --stdio` against a window that shows a plain log (one
// record a line) where "password=" and "Authorization: Bearer" end their lines and the values stand alone
// on the lines after. Each record is asked for on its own, around itself, in samples, as a search result
// and through a format tried on it; no answer and no journal line may hold six characters of a value.
// The same log, plain and gzip-compressed, lies in a folder no tab shows: the previews of a search of that
// folder hold no value either.
//
// usage: node secret-boundaries-tools.mjs write LOG                 (writes the log)
//        node secret-boundaries-tools.mjs check LOG VARNEK SCOPE    (checks the tools' answers)
//        node secret-boundaries-tools.mjs journal FOLDER            (checks the investigation journals)
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { gzipSync } from "node:zlib";
import assert from "node:assert/strict";

import { checkedCaller, checkJournals, secretChecks } from "./secret-checks.mjs";

const [mode, target, varnek, scope] = process.argv.slice(2);

// Secret bodies use Q, W, X, Z and J: nothing else in the log has them.
const SECRETS = ["QWXZJ7QWXZJ8QWXZ", "JZXWQ1JZXWQ2JZXW", "XQZJW3XQZJW4XQZJ"];
const LOG =
  "boot ok\n" +
  `db login with password=\n${SECRETS[0]}\n` +
  `connect Authorization: Bearer\n${SECRETS[1]}\n` +
  `config {"api_key":\n"${SECRETS[2]}"}\n` +
  "done\n";
const LINES = LOG.split("\n").length - 1;

const { clean } = secretChecks(SECRETS);

if (mode === "write") {
  writeFileSync(target, LOG);
  const old = join(dirname(target), "old");
  mkdirSync(old);
  writeFileSync(join(old, "plain.log"), LOG);
  writeFileSync(join(old, "rotated.log.gz"), gzipSync(LOG));
  process.exit(0);
}
if (mode === "journal") {
  checkJournals(target, clean, "secret-boundaries-tools");
  process.exit(0);
}

const { connectToWindow, until } = await import("./window-client.mjs");
const { client } = await connectToWindow(varnek, scope, "varnek-secret-boundaries-test");
const { answer, count } = checkedCaller(client, clean);

const listed = await until("the log is listed", () => answer("varnek_list_sources", {}),
  (got) => got.sources.length === 1 && got.sources[0].file.sizeBytes > 0);
const sourceId = listed.sources[0].sourceId;
// Each value's line is a record of its own, not a part of the line before.
const alone = await answer("varnek_get_record", { sourceId, line: 3 });
assert.equal(alone.record.lineCount ?? 1, 1, JSON.stringify(alone).slice(0, 400));
for (let line = 1; line <= LINES; line++) {
  await answer("varnek_get_record", { sourceId, line });
  await answer("varnek_get_records_around", { sourceId, line, before: 0, after: 0 });
  await answer("varnek_get_source_sample", { sourceId, line, records: 1 });
  await answer("varnek_preview_format", { sourceId, formatId: "builtin:text", line, maxRecords: 1 });
}
// Searched by a letter only the values have: every value's line is a result of its own.
const search = await until("the search ends",
  () => answer("varnek_search", { definition: { sources: [{ kind: "open" }], predicate: { text: "Q" } }, waitMs: 5000 }),
  (got) => got.state === "completed");
assert.ok(search.counts.matches >= 3, JSON.stringify(search.counts));
await answer("varnek_get_search_results", { searchId: search.searchId, offset: 0, maxResults: 10, withFields: true });
// The folder's files are read by the search itself, the compressed one decoded.
const folder = await until("the folder search ends",
  () => answer("varnek_search", {
    definition: { sources: [{ kind: "folder", path: join(dirname(target), "old") }], predicate: { text: "Q" } },
    waitMs: 5000, maxResults: 20,
  }),
  (got) => got.state === "completed");
assert.deepEqual(folder.sources.map((source) => source.open), [false, false], JSON.stringify(folder.sources));
const folderPage = await answer("varnek_get_search_results", { searchId: folder.searchId, offset: 0, maxResults: 20 });
// Each file's three value lines are results.
const valueLines = new Set(folderPage.results.map((hit) => `${hit.source}:${hit.line}`));
assert.equal(valueLines.size, 6, JSON.stringify(folderPage.results).slice(0, 2000));
// Every preview is shown, masked: both files are still the ones searched.
for (const hit of folderPage.results) assert.equal(hit.previewWithheld, undefined, JSON.stringify(hit));
// The plain file written again: what ended its lines before the values cannot be read any more, so its
// previews are withheld and say so; the compressed file's are still shown.
const plainIndex = folderPage.sources.find((source) => source.name === "plain.log").index;
writeFileSync(join(dirname(target), "old", "plain.log"), "written again\n");
const after = await answer("varnek_get_search_results", { searchId: folder.searchId, offset: 0, maxResults: 20 });
for (const hit of after.results) {
  const gone = hit.source === plainIndex;
  assert.equal(hit.stale, gone, JSON.stringify(hit));
  assert.equal(hit.previewWithheld, gone ? true : undefined, JSON.stringify(hit));
  assert.equal(hit.preview === "", gone, JSON.stringify(hit));
}
await client.close();
console.log(`secret-boundaries-tools: ${count()} calls, no secret shown`);
process.exit(0);
