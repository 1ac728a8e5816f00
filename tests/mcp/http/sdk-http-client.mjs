// The official TypeScript SDK's client against the window's HTTP endpoint: initialize, ping,
// tools/list (every tool with an object input schema), a varnek_status call, and a refusal of a wrong
// token. Prints one line per step; exits 1 at the first step that does not hold.
//
// usage: node sdk-http-client.mjs NODE_MODULES URL TOKEN
import path from "node:path";
import { pathToFileURL } from "node:url";

const [modules, url, token] = process.argv.slice(2);
const load = (name) => import(pathToFileURL(path.join(modules, "@modelcontextprotocol/sdk/dist/esm", name)).href);
const { Client } = await load("client/index.js");
const { StreamableHTTPClientTransport } = await load("client/streamableHttp.js");

function fail(message) {
  console.error(`sdk-http-client: ${message}`);
  process.exit(1);
}

function connectWith(bearer) {
  const transport = new StreamableHTTPClientTransport(new URL(url), {
    requestInit: { headers: { Authorization: `Bearer ${bearer}` } },
  });
  const client = new Client({ name: "varnek-http-check", version: "1.0.0" });
  return { client, transport, connected: client.connect(transport) };
}

const refused = connectWith(token.slice(0, -1) + (token.endsWith("A") ? "B" : "A"));
try {
  await refused.connected;
  fail("a wrong token was accepted");
} catch (error) {
  console.log(`wrong token refused: ${String(error.message ?? error).slice(0, 80)}`);
}

const { client, connected } = connectWith(token);
await connected.catch((error) => fail(`initialize failed: ${error}`));
console.log(`initialized: ${JSON.stringify(client.getServerVersion())}`);
await client.ping().catch((error) => fail(`ping failed: ${error}`));
console.log("ping answered");

const listed = await client.listTools().catch((error) => fail(`tools/list failed: ${error}`));
if (!listed.tools.length) fail("tools/list gave no tools");
for (const tool of listed.tools) {
  if (!tool.inputSchema || tool.inputSchema.type !== "object") fail(`${tool.name} has no object input schema`);
}
console.log(`tools listed: ${listed.tools.length}`);

const status = await client
  .callTool({ name: "varnek_status", arguments: {} })
  .catch((error) => fail(`varnek_status failed: ${error}`));
if (!Array.isArray(status.content) || !status.content.length) fail(`varnek_status gave no content: ${JSON.stringify(status)}`);
if (status.isError) fail(`varnek_status was refused: ${JSON.stringify(status.content)}`);
console.log(`varnek_status answered: ${status.content[0].text.slice(0, 120)}`);
await client.close();
console.log("sdk-http-client: passed");
