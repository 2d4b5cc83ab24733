// Real MCP clients against a real Tavelo window on the X server scripts/with-xvfb.sh
// starts: the window with a fresh data folder and TAVELO_CONTROL=1, the clients of
// clients.mjs relayed to it, then a design opened and changed through `mcp`, the window's
// controls, a screenshot decoded to the window's size, the window killed while a request
// is on its way (the loss sentence) and a new window found again by the same `mcp`
// process, and SIGTERM closing the window the agent is using.
//
// usage: node window.mjs TAVELO SAMPLES_DIR OUT_DIR
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { Client as LegacyClient } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport as LegacyStdio } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, decodePng, finish, windowDataDir, programEnv, readDiscovery, textOf } from "./common.mjs";

const [tavelo, samples, out] = process.argv.slice(2);
if (!tavelo || !samples || !out) {
  console.log("usage: node window.mjs TAVELO SAMPLES_DIR OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("window.mjs: no display: run under scripts/with-xvfb.sh");
  process.exit(2);
}
const size = { width: 1440, height: 920 };
const dataDir = windowDataDir(out, "window");
const env = programEnv(dataDir, { display: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- the window ----

// A window on the data folder, its control server on a port the system picks (other runs
// may hold the usual one); resolves once its discovery file and token name it.
async function startWindow(who) {
  const child = spawn(tavelo, [], {
    env: { ...env, TAVELO_CONTROL: "1", TAVELO_CONTROL_PORT: "0", TAVELO_WINDOW: `${size.width}x${size.height}` },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  const ended = new Promise((resolve) => child.on("close", (code, signal) => resolve({ code, signal, output })));
  const until = Date.now() + 60_000;
  while (Date.now() < until && child.exitCode === null) {
    const found = readDiscovery(dataDir);
    if (found?.pid === child.pid && fs.existsSync(path.join(dataDir, "control", `${found.port}.token`))) {
      return { child, ended, port: found.port, who };
    }
    await sleep(50);
  }
  child.kill("SIGKILL");
  const { code, signal } = await ended;
  check(false, `${who}: the window never wrote its discovery file (exit ${code}, signal ${signal}): ${output}`);
  finish("unreachable");
}

async function connect(who, args) {
  const client = new LegacyClient({ name: `check-${who}`, version: "1.0.0" });
  const transport = new LegacyStdio({ command: tavelo, args, env, stderr: "pipe" });
  let stderr = "";
  transport.stderr?.on("data", (chunk) => (stderr += chunk));
  await client.connect(transport);
  return { client, transport, stderr: () => stderr };
}

const call = (agent, id, params) =>
  agent.client.callTool({ name: "call_command", arguments: params ? { id, params } : { id } });
const controls = async (agent) => {
  const got = await agent.client.callTool({ name: "inspect", arguments: { what: "ui" } });
  if (got.isError) return { error: textOf(got), names: [] };
  const all = JSON.parse(textOf(got)).controls ?? [];
  return { all, names: all.map((c) => c.name) };
};

let window = await startWindow("first window");
const here = path.dirname(fileURLToPath(import.meta.url));

// ---- the shared client checks, through `mcp --window` and plain `mcp` ----
{
  const run = spawn(process.execPath, [path.join(here, "clients.mjs"), tavelo, out, "window"],
                    { env: { ...process.env, TAVELO_DATA_DIR: dataDir }, stdio: ["ignore", "pipe", "pipe"] });
  let said = "";
  run.stdout.on("data", (chunk) => (said += chunk));
  run.stderr.on("data", (chunk) => (said += chunk));
  const code = await new Promise((resolve) => run.on("close", resolve));
  check(code === 0, `clients.mjs window: exit ${code}: ${said}`);
}

const agent = await connect("window", ["mcp", "--window"]);
try {
  // The server says where it bridged on standard error, which a loaded machine may hand
  // over a little after the first answer.
  for (let waited = 0; agent.stderr() === "" && waited < 5000; waited += 100) await sleep(100);
  check(agent.stderr() === `tavelo mcp: bridged to the window on 127.0.0.1:${window.port}\n`,
        `--window: standard error ${JSON.stringify(agent.stderr())}`);

  // ---- the app bar by its controls' names ----
  const first = await controls(agent);
  check(!first.error, `ui.describe: ${first.error}`);
  for (const name of ["Tavelo", "Menu", "New design"]) check(first.names.includes(name), `the app bar has no "${name}": ${JSON.stringify(first.names)}`);
  const whole = first.all?.find((c) => c.role === "Window");
  check(JSON.stringify(whole?.bounds) === JSON.stringify([0, 0, size.width, size.height]),
        `the window's bounds ${JSON.stringify(whole?.bounds)}`);

  // ---- a design opened and changed: its tab says so ----
  const opened = await call(agent, "file.open", { path: path.join(samples, "badge.tavel") });
  check(!opened.isError && textOf(opened).startsWith("Ran file.open."), `file.open: ${textOf(opened)}`);
  const before = await controls(agent);
  // The tab's close button names the design; the tab itself carries the unsaved mark.
  const closer = before.names.find((n) => n.startsWith("Close ") && n !== "Close");
  const design = closer?.slice("Close ".length);
  check(design !== undefined, `no tab for the opened design: ${JSON.stringify(before.names)}`);
  check(!before.names.includes(`${design}, edited`), `${design} is marked before any change`);
  for (const id of ["edit.select_all", "edit.nudge.right"]) {
    const ran = await call(agent, id);
    check(!ran.isError && textOf(ran).startsWith(`Ran ${id}.`), `${id}: ${textOf(ran)}`);
  }
  const after = await controls(agent);
  check(after.names.includes(`${design}, edited`), `the nudge left ${design} unmarked: ${JSON.stringify(after.names)}`);
  if (after.names.includes(`${design}, edited`)) console.log(`changed through mcp: the tab reads "${design}, edited"`);

  // ---- no command in the table works a machine yet, so none waits for a person here ----
  const listing = textOf(await agent.client.callTool({ name: "find_commands", arguments: { limit: 500 } }));
  const table = JSON.parse(listing);
  check(table.commands?.length === table.total && table.total > 0, `find_commands listed ${table.commands?.length} of ${table.total}`);
  const asks = (table.commands ?? []).filter((c) => c.needs_person === true).map((c) => c.id);
  if (asks.length === 0) console.log("no command works a machine yet: the person's prompt is checked in the agents window test");
  check(asks.length === 0, `commands that need a person, unchecked here: ${asks.join(", ")}`);

  // ---- a screenshot: a PNG of the window's size, every pixel opaque ----
  const shot = await agent.client.callTool({ name: "screenshot", arguments: {} });
  const image = (shot.content ?? []).find((c) => c.type === "image");
  check(!shot.isError && image?.mimeType === "image/png", `screenshot: ${JSON.stringify(shot).slice(0, 300)}`);
  if (image) {
    const bytes = Buffer.from(image.data, "base64");
    fs.writeFileSync(path.join(out, "window-screenshot.png"), bytes);
    try {
      const png = decodePng(bytes);
      check(png.width === size.width && png.height === size.height, `screenshot is ${png.width} × ${png.height}`);
      let opaque = true;
      const colours = new Set();
      for (let i = 0; i < png.pixels.length; i += png.channels) {
        if (png.channels === 4 && png.pixels[i + 3] !== 255) opaque = false;
        if (colours.size < 64) colours.add(png.pixels.readUIntBE(i, 3));
      }
      check(opaque, "the screenshot has pixels that aren't opaque");
      check(colours.size >= 16, `the screenshot has ${colours.size} colours: nothing drawn`);
    } catch (e) {
      check(false, `screenshot: ${e.message}`);
    }
  }

  // ---- the window killed with a request on its way ----
  // Stopped first, so the request is surely waiting in the window when it dies.
  const gone = window;
  gone.child.kill("SIGSTOP");
  const pending = call(agent, "edit.select_all");
  await sleep(500);
  gone.child.kill("SIGKILL");
  const lost = await pending;
  console.log(`killed mid-request: ${textOf(lost)}`);
  check(lost.isError === true &&
          /^lost the Tavelo window \(.+\); if it may have run, inspect before calling again$/.test(textOf(lost)),
        `killed mid-request: ${JSON.stringify(lost)}`);
  await gone.ended;
  const meanwhile = await agent.client.callTool({ name: "inspect", arguments: { what: "ui" } });
  console.log(`with no window: ${textOf(meanwhile)}`);
  check(meanwhile.isError === true, `with no window: ${textOf(meanwhile).slice(0, 200)}`);

  // ---- a new window, found again by the same `mcp` through the discovery file ----
  const server = agent.transport.pid;
  window = await startWindow("restarted window");
  const again = await agent.client.callTool({ name: "inspect", arguments: {} });
  check(!again.isError && textOf(again).split("\n")[0].endsWith("through the running window."),
        `after the restart: ${textOf(again)}`);
  const seen = await controls(agent);
  check(!seen.error && seen.names.includes("Menu"), `after the restart, ui.describe: ${seen.error ?? JSON.stringify(seen.names)}`);
  const shotAgain = await agent.client.callTool({ name: "screenshot", arguments: {} });
  check(!shotAgain.isError && (shotAgain.content ?? []).some((c) => c.type === "image"),
        `after the restart, screenshot: ${textOf(shotAgain)}`);
  check(agent.transport.pid === server, "the MCP server was started again");

  // ---- SIGTERM closes the window it serves: a clean exit, and the agent hears it's gone ----
  window.child.kill("SIGTERM");
  const { code, signal, output } = await window.ended;
  check(code === 0 && signal === null, `SIGTERM: exit ${code}, signal ${signal}: ${output}`);
  const closed = await call(agent, "edit.select_all");
  console.log(`after SIGTERM: ${textOf(closed)}`);
  check(closed.isError === true, `after SIGTERM: ${textOf(closed)}`);
  window = null;
} catch (e) {
  check(false, `${e?.stack ?? e}\nstderr: ${agent.stderr()}`);
} finally {
  await agent.client.close().catch(() => {});
  if (window) {
    window.child.kill("SIGKILL");
    await window.ended;
  }
}

finish("MCP clients against the real window: as expected");
