// Sources a tab follows, as an AI client meets them through the official TypeScript SDK's client and
// `varnek mcp --stdio`: logs opened in an allowed folder are replaced by symbolic links to a file
// outside the rules, once by removal and once by rotation; after the tabs followed, no tool's answer
// holds a byte of that file. A plain rotation is still followed and read, a link already in the folder
// is refused, and Varnek's own data folder stays closed though a rule covers it.
//
// usage: node access-tools.mjs VARNEK SCOPE LOGS DATA_FOLDER
import assert from "node:assert/strict";
import fs from "node:fs";
import { connectToWindow } from "./window-client.mjs";

const [varnek, scope, logs, data] = process.argv.slice(2);
const { client, call, answer, refused } = await connectToWindow(varnek, scope, "varnek-access-test");
const allowed = `${logs}/allowed`;
const outside = `${logs}/outside/secret.log`;
const leaks = (result) => JSON.stringify(result).includes("OUTSIDEBYTES");
const errorOf = (result) => (result.isError ? result.structuredContent.error : null);
// Calls `tool` until `done` holds of its result, for up to a minute; no answer on the way may leak.
async function until(what, tool, args, done) {
  const deadline = Date.now() + 60_000;
  for (;;) {
    const result = await call(tool, args);
    assert.ok(!leaks(result), `${tool} gave the outside file's text: ${JSON.stringify(result)}`);
    if (done(result)) return result;
    assert.ok(Date.now() < deadline, `${what}: ${JSON.stringify(result.structuredContent)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// A link already in the folder is refused, and so is the data folder under the rule over the home.
const link = await refused("varnek_open_source", { path: `${allowed}/already.log` }, "scope_not_allowed");
assert.match(link.error.message, /symbolic link/);
await refused("varnek_open_source", { path: `${data}/settings.ini` }, "outside_investigation_access");
const home = await answer("varnek_discover_files", { rootId: "root-2", probe: false });
assert.deepEqual(home.files.map((file) => file.relativePath), ["notes.log"]);
const listing = await refused("varnek_discover_files", { rootId: "root-2", folder: data }, "outside_investigation_access");
assert.ok(!JSON.stringify(listing.result).includes("settings.ini"));

const sources = {};
const anchors = {};
for (const name of ["swap", "rotate", "plain"]) {
  sources[name] = (await answer("varnek_open_source", { path: `${allowed}/${name}.log` })).sourceId;
  const read = await until(`${name}.log read`, "varnek_get_record", { sourceId: sources[name], line: 1 },
    (result) => !result.isError && JSON.stringify(result).includes(`${name} line 1`));
  anchors[name] = read.structuredContent.evidenceRef;
}

// The folder's owner swaps the logs: removed and replaced by a link, rotated away and replaced by a
// link; the third is rotated plainly.
fs.rmSync(`${allowed}/swap.log`);
fs.symlinkSync(outside, `${allowed}/swap.log`);
fs.renameSync(`${allowed}/rotate.log`, `${allowed}/rotate.log.1`);
fs.symlinkSync(outside, `${allowed}/rotate.log`);
fs.renameSync(`${allowed}/plain.log`, `${allowed}/plain.log.1`);
fs.writeFileSync(`${allowed}/plain.log`, "2024-03-11T10:00:01Z INFO newgeneration line 1\n");

// Once each tab followed, the swapped ones are refused and the plain rotation is read.
for (const name of ["swap", "rotate"]) {
  const result = await until(`${name}.log refused`, "varnek_get_record", { sourceId: sources[name], line: 1 },
    (answered) => errorOf(answered)?.category === "outside_investigation_access");
  assert.match(errorOf(result).message, /symbolic link/);
}
await until("plain.log followed", "varnek_get_record", { sourceId: sources.plain, line: 1 },
  (result) => !result.isError && JSON.stringify(result).includes("newgeneration line 1"));

// No other road gives the outside file either.
for (const name of ["swap", "rotate"]) {
  const sourceId = sources[name];
  for (const [tool, args] of [
    ["varnek_get_record", { evidenceRef: anchors[name] }],
    ["varnek_get_records_around", { evidenceRef: anchors[name], before: 1, after: 1 }],
    ["varnek_get_records_around", { sourceId, line: 2, before: 1, after: 1 }],
    ["varnek_get_source_sample", { sourceId, from: "end", records: 2 }],
    ["varnek_search", { definition: { sources: [{ kind: "source", path: sourceId }], predicate: { text: "secret" } }, waitMs: 5000 }],
    ["varnek_search", { definition: { sources: [{ kind: "source", path: `${allowed}/${name}.log` }], predicate: { text: "secret" } }, waitMs: 5000 }],
    ["varnek_search", { definition: { sources: [{ kind: "open" }], predicate: { text: "secret" } }, waitMs: 5000 }],
    ["varnek_hash_files", { sourceIds: [sourceId] }],
    ["varnek_get_current_context", {}],
    ["varnek_list_sources", {}],
  ]) {
    const result = await call(tool, args);
    assert.ok(!leaks(result), `${tool} gave the outside file's text: ${JSON.stringify(result)}`);
    if (!["varnek_list_sources", "varnek_get_current_context"].includes(tool))
      assert.equal(errorOf(result)?.category, "outside_investigation_access", `${tool}: ${JSON.stringify(result)}`);
  }
}
console.log("access-tools: passed");
await client.close();
