// The record tools as an AI client calls them: the official TypeScript SDK's client through
// `varnek mcp --stdio`, against a main window that shows a log this script wrote, so every answer is
// checked against the file's known contents.
//
// usage: node records-tools.mjs write LOG                 (writes the log)
//        node records-tools.mjs check LOG VARNEK SCOPE    (checks the tools against it)
import { appendFileSync, renameSync, writeFileSync } from "node:fs";
import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { until } from "./window-client.mjs";

const [mode, log, varnek, scope] = process.argv.slice(2);
const RECORDS = 200;
const SECRET_LINE = 100;
const SECRET = "AKIAIOSFODNN7EXAMPLE";
const start = Date.UTC(2026, 2, 1, 10, 0, 0);

// One JSON Lines record a second; line n (from 1) says "record n", line 100 carries a planted key.
function line(n, prefix = "record") {
  const time = new Date(start + (n - 1) * 1000).toISOString();
  const message = n === SECRET_LINE && prefix === "record" ? `login with key ${SECRET}` : `${prefix} ${n}`;
  return JSON.stringify({ time, level: n % 10 === 0 ? "ERROR" : "INFO", msg: message });
}
const lines = (count, prefix) => Array.from({ length: count }, (_, i) => line(i + 1, prefix));

if (mode === "write") {
  writeFileSync(log, lines(RECORDS).join("\n") + "\n");
  process.exit(0);
}

const client = new Client({ name: "varnek-records-test", version: "1.0.0" });
await client.connect(new StdioClientTransport({
  command: varnek, args: ["--internal-instance-scope", scope, "mcp", "--stdio"], stderr: "inherit",
  env: { HOME: process.env.HOME, PATH: process.env.PATH, XDG_RUNTIME_DIR: process.env.XDG_RUNTIME_DIR },
}));

async function call(name, args) {
  const result = await client.callTool({ name, arguments: args });
  return result.structuredContent;
}
async function answer(name, args) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, false, `${name} ${JSON.stringify(args)}: ${JSON.stringify(result.structuredContent)}`);
  return result.structuredContent;
}

// The log is listed with its sourceId; the window may still be reading it.
const listed = await until("the log is listed", () => answer("varnek_list_sources", {}),
  (got) => got.sources.length === 1 && got.sources[0].file.sizeBytes > 0);
const source = listed.sources[0];
assert.equal(source.kind, "file");
assert.equal(source.file.fileName, "app.log");
const sourceId = source.sourceId;

// The window's tail monitor watches the log: how it stays live, and that it rotates under its name.
const watched = await until("the log is watched", () => answer("varnek_list_sources", {}),
  (got) => got.sources[0].file.monitoring.effective !== undefined);
const monitoring = watched.sources[0].file.monitoring;
assert.equal(monitoring.refresh, "auto");
assert.ok(["live", "auto"].includes(monitoring.effective), JSON.stringify(monitoring));
assert.equal(monitoring.connection, "online");
assert.notEqual(monitoring.location, "network");
assert.equal(typeof monitoring.notifications, "boolean");
assert.equal(watched.sources[0].file.rotation.mode, "same-name");

// The tab in front is the log: the context's record is one of its lines, named by the same source.
const context = await answer("varnek_get_current_context", {});
assert.equal(context.contextKind, "file");
assert.equal(context.record.evidenceRef.sourceId, sourceId);
assert.ok(lines(RECORDS).includes(context.record.text), JSON.stringify(context.record));

// The records returned are the ones in the file.
const record = (n) => until(`line ${n}`, () => call("varnek_get_record", { sourceId, line: n }),
  (got) => got.error?.category !== "unavailable");
for (const n of [1, 57, RECORDS]) {
  const got = await record(n);
  assert.equal(got.record.text, line(n), `line ${n}`);
  assert.equal(got.record.firstLine, n);
}
assert.equal((await record(30)).record.severity, "ERROR");

const around = await answer("varnek_get_records_around", { sourceId, line: 50, before: 2, after: 2 });
assert.deepEqual(around.records.map((r) => r.text), lines(52).slice(47));
assert.deepEqual(around.records.map((r) => r.relation), ["before", "before", "anchor", "after", "after"]);

// Records around a time: the nearest record of 10:02:00.4 is line 121 (10:02:00).
const byTime = await until("records around a time",
  () => call("varnek_get_records_around",
    { sourceId, time: "2026-03-01T10:02:00.400Z", before: 1, after: 1, indexTimes: true }),
  (got) => !["time_indexing", "time_not_indexed"].includes(got.error?.category) &&
    got.anchor?.nearestScope !== "indexedPart");
assert.equal(byTime.anchor.by, "time");
assert.equal(byTime.anchor.nearestTime.value, "2026-03-01T10:02:00.000Z");
assert.deepEqual(byTime.records.map((r) => r.text), [line(120), line(121), line(122)]);
const windowed = await answer("varnek_get_records_around", { sourceId, line: 121, beforeSeconds: 3, afterSeconds: 1 });
assert.deepEqual(windowed.records.map((r) => r.text), lines(122).slice(117));
assert.equal(windowed.window.completeBefore, true);

// A planted secret comes back masked.
const secret = await record(SECRET_LINE);
assert.ok(!JSON.stringify(secret).includes(SECRET), JSON.stringify(secret));
assert.ok(secret.record.text.includes("***"));

// Bad arguments are tool errors that name the argument.
const refused = await call("varnek_get_records_around", { sourceId, line: 5, before: 51 });
assert.equal(refused.error.category, "invalid_arguments");
assert.match(refused.error.message, /"before"/);
const otherRun = await call("varnek_get_record", { sourceId: "src-00000000-1", line: 1 });
assert.equal(otherRun.error.category, "source_not_found");

// An anchor still points at its record after the file grew...
const anchored = await record(10);
appendFileSync(log, lines(20, "later").join("\n") + "\n");
await until("the growth is seen", () => answer("varnek_list_sources", {}),
  (got) => got.sources[0].file.sizeBytes > source.file.sizeBytes);
const again = await answer("varnek_get_record", { evidenceRef: anchored.evidenceRef });
assert.equal(again.record.text, line(10));

// ... and is refused as stale once the file rotated: the same positions hold other bytes now.
renameSync(log, `${log}.1`);
writeFileSync(log, lines(RECORDS, "rotated").join("\n") + "\n");
const stale = await until("the rotation is seen",
  () => call("varnek_get_record", { evidenceRef: anchored.evidenceRef }),
  (got) => got.error?.category === "stale_source" || got.record?.text !== line(10));
assert.equal(stale.error?.category, "stale_source", JSON.stringify(stale));
const rotated = await record(10);
assert.equal(rotated.record.text, line(10, "rotated"));

await client.close();
console.log("records-tools: passed");
