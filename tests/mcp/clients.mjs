// Real MCP clients against `tavelo mcp`: the 2025 client of @modelcontextprotocol/sdk
// (initialize) and the 2026-07-28 client of @modelcontextprotocol/client (server/discover,
// stateless per-request form), each through the SDK's own stdio transport.
//
// usage: node clients.mjs TAVELO OUT_DIR [headless|window]
//   headless (the default): `mcp --headless` with a fresh data folder and no display.
//   window: the 2025 client through `mcp --window` and the 2026-07-28 one through plain
//   `mcp`, both relayed to a window the caller started with TAVELO_DATA_DIR and
//   TAVELO_CONTROL=1 in this script's environment; each says on standard error which
//   window it reached. The checks that only hold without a window are left out, and the
//   window's own checks belong to the caller.
import { Client as LegacyClient } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport as LegacyStdio } from "@modelcontextprotocol/sdk/client/stdio.js";
import { Client } from "@modelcontextprotocol/client";
import { StdioClientTransport } from "@modelcontextprotocol/client/stdio";

import { check, finish, freshDataDir, programEnv, readDiscovery, textOf } from "./common.mjs";

const [tavelo, out, backend = "headless"] = process.argv.slice(2);
if (!tavelo || !out || !["headless", "window"].includes(backend)) {
  console.log("usage: node clients.mjs TAVELO OUT_DIR [headless|window]");
  process.exit(2);
}
const headless = backend === "headless";
if (!headless && !process.env.TAVELO_DATA_DIR) {
  console.log("clients.mjs window: TAVELO_DATA_DIR must name the data folder of the running window");
  process.exit(2);
}
const dataDir = headless ? freshDataDir(out, "clients") : process.env.TAVELO_DATA_DIR;
const env = headless ? programEnv(dataDir) : programEnv(dataDir, { display: true });
const phrase = headless ? "headless (no window)" : "the running window";
const tools = ["find_commands", "call_command", "inspect", "screenshot"];

// The checks every client makes once connected.
async function exercise(client, who) {
  const info = client.getServerVersion();
  check(info?.name === "tavelo" && info?.title === "Tavelo", `${who}: server info ${JSON.stringify(info)}`);
  check((client.getInstructions() ?? "").length > 0, `${who}: no instructions`);
  const version = info?.version ?? "";

  const listed = (await client.listTools()).tools.map((t) => t.name);
  check(JSON.stringify(listed.slice(0, 4)) === JSON.stringify(tools), `${who}: tools ${JSON.stringify(listed)}`);
  if (headless) check(listed.slice(4).join() === "inspect_design,inspect_objects,inspect_hoop", `${who}: views as tools: ${JSON.stringify(listed)}`);

  // Finding commands: the best match first, as JSON the agent can read.
  const found = await client.callTool({ name: "find_commands", arguments: { query: "edit.select_all", limit: 3 } });
  check(!found.isError, `${who}: find_commands failed: ${textOf(found)}`);
  check(textOf(found).includes('"edit.select_all"'), `${who}: find_commands: ${textOf(found).slice(0, 300)}`);
  const all = await client.callTool({ name: "find_commands", arguments: {} });
  const listing = textOf(all);
  check(!all.isError && listing.length > 0, `${who}: find_commands without a query: ${listing.slice(0, 200)}`);

  // A harmless command runs and says so.
  const ran = await client.callTool({ name: "call_command", arguments: { id: "edit.select_all" } });
  check(!ran.isError && textOf(ran).startsWith("Ran edit.select_all."), `${who}: call_command: ${textOf(ran)}`);

  if (headless) {
    // A command that needs the window is refused here, and says where to go.
    const windowed = await client.callTool({ name: "call_command", arguments: { id: "view.fit_hoop" } });
    check(windowed.isError === true, `${who}: view.fit_hoop ran headless`);
    check(textOf(windowed) === "view.fit_hoop needs the window: open the app, turn on Agents in its Preferences, and its MCP server talks to the window",
          `${who}: view.fit_hoop: ${textOf(windowed)}`);
    // A command that works a machine needs a person at the window; with none, it never runs.
    const device = /"id":"([^"]+)"[^{}]*?"needs_person":true|"needs_person":true[^{}]*?"id":"([^"]+)"/.exec(listing.replace(/\s+/g, ""));
    if (!device) console.log(`${who}: no command works a machine yet, so none is refused for want of a person`);
    if (device) {
      const id = device[1] ?? device[2];
      const refused = await client.callTool({ name: "call_command", arguments: { id } });
      check(refused.isError === true &&
              textOf(refused) === `${id} works a machine or sends work out: a person confirms it in the app's window, and there is no window here`,
            `${who}: ${id}: ${textOf(refused)}`);
    }
    // No window, so no screenshot: an error result, not a protocol error.
    const shot = await client.callTool({ name: "screenshot", arguments: {} });
    check(shot.isError === true &&
            textOf(shot) === "screenshot needs the window: open Tavelo, turn on Agents in its Preferences, and start the MCP server again",
          `${who}: screenshot: ${textOf(shot)}`);
  }

  // The overview, without `what`, names the product and the backend.
  const overview = await client.callTool({ name: "inspect", arguments: {} });
  const first = textOf(overview).split("\n")[0];
  check(!overview.isError && first === `Tavelo ${version} (tavelo), through ${phrase}.`, `${who}: overview: ${textOf(overview)}`);
  check(textOf(overview).includes("Inspect: ui (the window's controls), commands, "), `${who}: overview: ${textOf(overview)}`);

  // Arguments that don't fit the tool's schema: an error result the model can read.
  const bad = await client.callTool({ name: "call_command", arguments: { id: 5 } });
  check(bad.isError === true && textOf(bad).length > 0, `${who}: bad arguments: ${JSON.stringify(bad)}`);
  const unknown = await client.callTool({ name: "call_command", arguments: { id: "no.such.command" } });
  check(unknown.isError === true && textOf(unknown).startsWith("there's no command no.such.command"),
        `${who}: unknown command: ${textOf(unknown)}`);
  // A command that opens a sheet is the person's, from the window's own menus and keys;
  // without a window there is nowhere to open it.
  const tutorials = await client.callTool({ name: "call_command", arguments: { id: "help.tutorials" } });
  const tutorialsSays = headless ? "help.tutorials needs the window" : "help.tutorials opens a dialog: it runs from the window";
  check(tutorials.isError === true && textOf(tutorials).startsWith(tutorialsSays), `${who}: help.tutorials: ${textOf(tutorials)}`);
}

// What `mcp` says on standard error once it reached the window the discovery file names.
const bridgedLine = headless ? "" : `tavelo mcp: bridged to the window on 127.0.0.1:${readDiscovery(dataDir)?.port}\n`;

async function withClient(who, makeClient, makeTransport, body) {
  const client = makeClient();
  const transport = makeTransport();
  let stderr = "";
  transport.stderr?.on("data", (chunk) => (stderr += chunk));
  try {
    await client.connect(transport);
    await body(client);
  } catch (e) {
    check(false, `${who}: ${e?.stack ?? e}\nstderr: ${stderr}`);
  } finally {
    await client.close().catch(() => {});
  }
  check(stderr === bridgedLine, `${who}: standard error ${JSON.stringify(stderr)}, want ${JSON.stringify(bridgedLine)}`);
}

const params = (args) => ({ command: tavelo, args, env, stderr: "pipe" });

await withClient("2025 client", () => new LegacyClient({ name: "check-legacy", version: "1.0.0" }),
                 () => new LegacyStdio(params(["mcp", headless ? "--headless" : "--window"])),
                 (c) => exercise(c, "2025 client"));

await withClient("2026-07-28 client",
                 () => new Client({ name: "check-modern", version: "1.0.0" },
                                  { versionNegotiation: { mode: { pin: "2026-07-28" } } }),
                 () => new StdioClientTransport(params(headless ? ["mcp", "--headless"] : ["mcp"])),
                 async (c) => {
                   check(c.getNegotiatedProtocolVersion() === "2026-07-28",
                         `2026-07-28 client: negotiated ${c.getNegotiatedProtocolVersion()}`);
                   const discovered = c.getDiscoverResult();
                   check(JSON.stringify(discovered?.supportedVersions ?? []).includes("2026-07-28"),
                         `2026-07-28 client: discover ${JSON.stringify(discovered)}`);
                   await exercise(c, "2026-07-28 client");
                 });

finish(`MCP clients against the ${backend} backend: as expected`);
