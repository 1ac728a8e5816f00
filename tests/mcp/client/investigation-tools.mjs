// An AI client's investigation record, the tools' schemas and texts, and calls of two clients at once,
// through the official TypeScript SDK's client and `varnek mcp --stdio` against a main window that has
// big.log open.
//   on:  a search counts what it scanned; a sampling of the default length runs while another client is
//        answered; every recorded call has its activity text and a refusal names the missing permission.
//   off: with recording off the investigation tools say so; every schema example and every documented
//        default is taken; no text the tools give names what Linux does not have.
//
// usage: node investigation-tools.mjs VARNEK SCOPE on|off LINES NEEDLES ERRORS
import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [varnek, scope, mode, lines, needles, errors] = process.argv.slice(2);

async function connect(name) {
  const client = new Client({ name, version: "1.0.0" });
  await client.connect(new StdioClientTransport({
    command: varnek, args: ["--internal-instance-scope", scope, "mcp", "--stdio"], stderr: "inherit",
    env: { HOME: process.env.HOME, PATH: process.env.PATH, XDG_RUNTIME_DIR: process.env.XDG_RUNTIME_DIR },
  }));
  return client;
}
const client = await connect("varnek-investigation-test");
const call = (name, args, by = client) => by.callTool({ name, arguments: args });
async function answer(name, args, by = client) {
  const result = await call(name, args, by);
  assert.equal(result.isError, false, `${name}: ${JSON.stringify(result.structuredContent)}`);
  return result.structuredContent;
}
const categoryOf = (result) => (result.isError ? result.structuredContent?.error?.category : undefined);

// The window opens big.log as it starts: wait until a search sees all of it. A running search is waited on
// rather than started anew, for the window's background work yields to everything else on a busy machine.
async function searchAll(query) {
  const until = Date.now() + 10 * 60 * 1000;
  let found;
  while (Date.now() < until) {
    const result = await call("varnek_search", { definition: { predicate: { text: query } }, waitMs: 5000, maxResults: 5 });
    found = result.structuredContent;
    if (result.isError) {
      assert.equal(categoryOf(result), "busy", JSON.stringify(found));
    } else {
      while (found.state === "running" && Date.now() < until)
        found = await answer("varnek_get_search", { searchId: found.searchId, waitMs: 5000, maxResults: 5 });
      if (found.state === "completed" && found.counts.bytesScanned === found.counts.bytesTotal) return found;
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  assert.fail(`the search never completed: ${JSON.stringify(found)}`);
}

if (mode === "on") {
  // A search over the whole file counts every line and record it scanned, however few matched.
  const needle = await searchAll("NEEDLEWORD");
  assert.equal(needle.counts.matches, Number(needles));
  assert.equal(needle.counts.linesScanned, Number(lines), JSON.stringify(needle.counts));
  assert.equal(needle.counts.recordsScanned, Number(lines), JSON.stringify(needle.counts));

  // A mapping that reads the record text, with no field, groups as the schema says.
  const failed = await searchAll("level=error");
  let byUser = await answer("varnek_aggregate", {
    searchId: failed.searchId, waitMs: 5000,
    groupBy: [{ input: "text", extract: "regex", pattern: "user=(?<user>\\w+)", group: "user" }],
  });
  for (let waits = 0; byUser.state === "running" && waits < 120; waits++)
    byUser = await answer("varnek_aggregate", { analysisId: byUser.analysisId, waitMs: 5000 });
  assert.equal(byUser.state, "completed", JSON.stringify(byUser));
  assert.deepEqual(byUser.top.map((group) => group.key[0]).sort(), ["u0", "u1", "u2"]);
  assert.equal(byUser.top.reduce((sum, group) => sum + group.count, 0), Number(errors));

  // A sampling of the documented default length holds no other client's call: the second client is
  // answered while the sampling still runs, and the sampling then ran its whole default length.
  const other = await connect("varnek-investigation-other");
  let sampled = false;
  const sampling = call("varnek_sample_process", { pid: process.pid }).then((result) => {
    sampled = true;
    return result;
  });
  await new Promise((resolve) => setTimeout(resolve, 500));
  await answer("varnek_status", {}, other);
  assert.equal(sampled, false, "a call of another client waited for the sampling");
  const sample = await sampling;
  assert.equal(sample.isError, false, JSON.stringify(sample.structuredContent));
  assert.equal(sample.structuredContent.complete, true, JSON.stringify(sample.structuredContent));
  assert.ok(sample.structuredContent.durationMs >= 5000, JSON.stringify(sample.structuredContent));
  await other.close();

  // A refusal for a missing permission records which one.
  const refused = await call("varnek_save_evidence", { note: "x" });
  assert.equal(categoryOf(refused), "not_allowed", JSON.stringify(refused.structuredContent));

  const record = await answer("varnek_get_investigation", { maxEvents: 200 });
  assert.equal(record.recording, "kept");
  assert.ok(record.returned >= 5, JSON.stringify(record));
  for (const event of record.recent) assert.ok(event.summary, `no activity text: ${JSON.stringify(event)}`);
  const summaries = record.recent.map((event) => event.summary);
  assert.ok(summaries.some((text) => text.startsWith("Searched ") && text.includes("NEEDLEWORD")), summaries);
  assert.ok(summaries.some((text) => text.startsWith(`Aggregated Search #${failed.searchId} by `)), summaries);
  assert.ok(summaries.includes("Measured a process (Process Diagnostics)"), summaries);
  const denied = record.recent.find((event) => event.tool === "varnek_save_evidence");
  assert.equal(denied.decision, "mcpPermissionDenied");
  assert.equal(denied.decisionDetail, "mcp.allowEvidenceSave", JSON.stringify(denied));
} else {
  // Recording off: both investigation tools say so while the window runs.
  const record = await answer("varnek_get_investigation", {});
  assert.equal(record.recording, "off", JSON.stringify(record));
  assert.equal(record.investigationId, null);
  assert.match(record.note, /Varnek keeps no record of your calls now/);
  const started = await answer("varnek_start_investigation", { title: "disk full" });
  assert.equal(started.recording, "off", JSON.stringify(started));
  assert.equal(started.investigationId, null);
  assert.match(started.note, /nothing was begun/);

  // Every schema example is taken, and so is every default a description names.
  const texts = [];
  const { tools } = await client.listTools();
  texts.push(JSON.stringify(tools));
  const refusedArguments = [];
  const taken = async (tool, args, what) => {
    let result = await call(tool.name, args);
    // An example that names a search an earlier example started waits for it on a slow machine.
    const running = /Search #(\d+) is still running/.exec(result.structuredContent?.error?.message ?? "");
    if (running) {
      const searchId = Number(running[1]);
      for (let waits = 0; waits < 120; waits++)
        if ((await answer("varnek_get_search", { searchId, waitMs: 5000, maxResults: 1 })).state !== "running") break;
      result = await call(tool.name, args);
    }
    texts.push(JSON.stringify(result.structuredContent ?? result.content));
    if (categoryOf(result) === "invalid_arguments")
      refusedArguments.push(`${tool.name} ${what} ${JSON.stringify(args)}: ${result.structuredContent.error.message}`);
  };
  let examples = 0;
  let defaults = 0;
  for (const tool of tools) {
    const schema = tool.inputSchema;
    for (const example of schema.examples ?? []) {
      await taken(tool, example, "example");
      ++examples;
    }
    const base = schema.examples?.[0] ?? {};
    // A tool without an example whose arguments need more than the schema requires has no base to vary.
    if ((schema.required ?? []).some((name) => !(name in base))) continue;
    if (categoryOf(await call(tool.name, base)) === "invalid_arguments") continue;
    for (const [name, property] of Object.entries(schema.properties ?? {})) {
      const stated = /\(default ([^)]+)\)/.exec(property.description ?? "")?.[1];
      if (stated === undefined) continue;
      let value;
      try {
        value = JSON.parse(stated);
      } catch {
        value = stated;
      }
      if (property.type === "string" && typeof value !== "string") value = String(value);
      if (property.type !== "string" && typeof value === "string") continue;  // a default in words
      await taken(tool, { ...base, [name]: value }, `default of ${name}`);
      ++defaults;
    }
  }
  assert.deepEqual(refusedArguments, []);
  assert.ok(examples >= 22 && defaults >= 20, `${examples} examples, ${defaults} defaults`);
  assert.equal(tools.filter((tool) => tool.inputSchema.examples).length, 22);

  // What a client reads when it gets things wrong.
  for (const tool of tools) {
    const result = await call(tool.name, { notAnArgument: 1 });
    assert.equal(categoryOf(result), "invalid_arguments", tool.name);
    texts.push(JSON.stringify(result.structuredContent));
  }

  // The knowledge topics, whole; none names a version later than this build.
  const version = (text) => {
    const parts = /^(\d+)\.(\d+)\.(\d+)(?:-(rc)\.(\d+)|-(dev))?$/.exec(text);
    assert.ok(parts, `not a version: ${text}`);
    const channel = parts[4] ? 1 : parts[6] ? 2 : 3;
    return [Number(parts[1]), Number(parts[2]), Number(parts[3]), channel, Number(parts[5] ?? 0)];
  };
  const notLater = (text, build) => {
    const [a, b] = [version(text), version(build)];
    const first = a.findIndex((value, i) => value !== b[i]);
    return first < 0 || a[first] < b[first];
  };
  const listed = await answer("varnek_list_knowledge", { all: true, maxTopics: 100 });
  assert.ok(listed.topics.length >= 5);
  for (const topic of listed.topics) {
    let offset = 0;
    let page;
    do {
      page = await answer("varnek_get_knowledge", { id: topic.id, offset, maxBytes: 65536 });
      texts.push(page.text);
      offset = page.nextOffset;
    } while (page.hasMore);
    if (page.since) assert.ok(notLater(page.since, page.productVersion), `${topic.id} since ${page.since}`);
    if (topic.id === "compatibility/archive-formats") {
      const columns = page.text.split("\n").filter((line) => line.startsWith("| `"));
      assert.ok(columns.length > 5);
      for (const line of columns) {
        const since = line.split("|")[15].trim();
        if (since !== "-") assert.ok(notLater(since, page.productVersion), `${line} (${page.productVersion})`);
      }
    }
  }

  // Words with no meaning on Linux. A saved Windows event log's own content may name its channels, and
  // a log format's category is "Security".
  const forbidden = [
    /\.exe\b/i, /\b[A-Za-z]:\\/, /command prompt/i, /\bThis PC\b/, /\bJump List/i, /\btaskbar\b/i,
    /sharing violation/i, /Task Manager/, /\\?["'`](System|Application|Security)\\?["'`]/,
  ];
  const allowed = [/\.evtx/, /"category\\?":\\?"Security/];
  const found = [];
  for (const text of texts) {
    for (const pattern of forbidden) {
      for (const hit of text.matchAll(new RegExp(pattern.source, pattern.flags + "g"))) {
        const around = text.slice(Math.max(0, hit.index - 80), hit.index + 80);
        if (!allowed.some((ok) => ok.test(around))) found.push(around);
      }
    }
  }
  assert.deepEqual([...new Set(found)], []);
}

await client.close();
console.log(`investigation-tools ${mode}: passed`);
