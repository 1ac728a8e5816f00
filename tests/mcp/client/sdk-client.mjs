// The official TypeScript SDK's client against `varnek mcp --stdio`: initialize, ping, tools/list with
// every input schema compiled as JSON Schema, the status tool, a call with bad arguments (a tool error,
// not a protocol error), a call nested too deep to parse (answered under its id, so the client is not left
// waiting) and the cancellation of a call.
//
// usage: node sdk-client.mjs VARNEK SCOPE EXPECTED_MODE   (EXPECTED_MODE: standalone or gui)
import { spawn } from "node:child_process";
import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import Ajv2020 from "ajv/dist/2020.js";

const [varnek, scope, expectedMode] = process.argv.slice(2);
const args = ["--internal-instance-scope", scope, "mcp", "--stdio"];

async function stockClient() {
  const client = new Client({ name: "varnek-sdk-test", version: "1.0.0" });
  await client.connect(new StdioClientTransport({
    command: varnek, args, stderr: "inherit",
    env: { HOME: process.env.HOME, PATH: process.env.PATH, XDG_RUNTIME_DIR: process.env.XDG_RUNTIME_DIR },
  }));
  assert.equal(client.getServerVersion().name, "varnek");
  await client.ping();

  const { tools } = await client.listTools();
  assert.equal(tools.length, 63);
  assert.equal(tools[0].name, "varnek_status");
  const ajv = new Ajv2020({ strict: false });
  for (const tool of tools) {
    assert.equal(tool.inputSchema.type, "object", tool.name);
    ajv.compile(tool.inputSchema);  // throws on a schema that is not valid JSON Schema
  }

  const status = await client.callTool({ name: "varnek_status", arguments: {} });
  assert.equal(status.isError, false);
  assert.equal(status.structuredContent.connection.mode, expectedMode);
  assert.ok(status.structuredContent.source.nodeId.match(/^[0-9a-f]{32}$/));
  assert.equal(status.structuredContent.tools.length, 63);

  if (expectedMode === "gui") await everyToolAnswers(client, tools, status.structuredContent);

  const refused = await client.callTool({ name: "varnek_status", arguments: { verbose: true } });
  assert.equal(refused.isError, true);
  assert.equal(refused.structuredContent.error.category, "invalid_arguments");

  // Arguments nested deeper than the server parses: the parse error comes back under the call's id at
  // once, well before the client's own time-out.
  let deep = {};
  for (let i = 0; i < 300; i++) deep = { d: deep };
  const tooDeep = client.callTool({ name: "varnek_status", arguments: deep }, undefined, { timeout: 20_000 });
  await assert.rejects(tooDeep, (error) => error.code === -32700 && /Parse error/.test(error.message));
  await client.ping();

  // The client gives up on a call: its promise ends, and the connection goes on serving.
  const abort = new AbortController();
  const cancelled = client.callTool({ name: "varnek_status", arguments: {} }, undefined, { signal: abort.signal });
  abort.abort("no longer needed");
  await assert.rejects(cancelled);
  await client.ping();
  await client.close();
}

// Every tool answers its own example (or no arguments) with something other than "unavailable", and the
// status tool names none as unanswered.

async function everyToolAnswers(client, tools, status) {
  const unavailable = [];
  for (const tool of tools) {
    const example = (tool.inputSchema.examples ?? [])[0] ?? {};
    const answer = await client.callTool({ name: tool.name, arguments: example });
    const category = answer.isError ? answer.structuredContent?.error?.category : undefined;
    assert.ok(!answer.isError || category, `${tool.name}: an error without a category`);
    if (category === "unavailable" && /does not answer/.test(answer.structuredContent.error.message))
      unavailable.push(tool.name);
  }
  assert.deepEqual(unavailable, []);
  assert.equal(status.unavailableTools, undefined);
  console.log(`sdk-client: ${tools.length - unavailable.length} of ${tools.length} tools answer`);
}

// The raw protocol: a call cancelled before its answer is written gets no reply at all.
async function cancelledCallGetsNoReply() {
  const relay = spawn(varnek, args, { stdio: ["pipe", "pipe", "inherit"] });
  let out = "";
  relay.stdout.on("data", (chunk) => (out += chunk));
  const ended = new Promise((resolve) => relay.on("close", resolve));
  relay.stdin.write(
    JSON.stringify({ jsonrpc: "2.0", id: 1, method: "initialize", params: { protocolVersion: "2025-11-25" } }) + "\n");
  // The call and its cancellation arrive together: the reader sees the cancellation while the call runs.
  relay.stdin.write(
    JSON.stringify({ jsonrpc: "2.0", id: "slow", method: "tools/call", params: { name: "varnek_status" } }) + "\n" +
    JSON.stringify({ jsonrpc: "2.0", method: "notifications/cancelled", params: { requestId: "slow" } }) + "\n" +
    JSON.stringify({ jsonrpc: "2.0", id: 3, method: "ping" }) + "\n");
  relay.stdin.end();
  assert.equal(await ended, 0);
  const ids = out.trim().split("\n").map((line) => JSON.parse(line).id);
  assert.deepEqual(ids, [1, 3]);
}

await stockClient();
await cancelledCallGetsNoReply();
console.log(`sdk-client: passed (${expectedMode})`);
