// The application's views through real MCP clients: `tavelo mcp --headless` offers its
// three views as tools of their own beside the four of the server, and the design view
// of an opened sample reads the same without a window and, with "window", through a
// real window that the script starts on the caller's display (run it under
// scripts/with-xvfb.sh) and reaches with `mcp --window`.
//
// usage: node views.mjs TAVELO SAMPLES_DIR OUT_DIR [headless|window]
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import { Client as LegacyClient } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport as LegacyStdio } from "@modelcontextprotocol/sdk/client/stdio.js";
import { Client } from "@modelcontextprotocol/client";
import { StdioClientTransport } from "@modelcontextprotocol/client/stdio";

import { check, failures, finish, freshDataDir, jsonOf, programEnv, textOf, windowDataDir } from "./common.mjs";

const [tavelo, samples, out, mode = "headless"] = process.argv.slice(2);
if (!tavelo || !samples || !out || !["headless", "window"].includes(mode)) {
  console.log("usage: node views.mjs TAVELO SAMPLES_DIR OUT_DIR [headless|window]");
  process.exit(2);
}
if (mode === "window" && !process.env.DISPLAY) {
  console.log("views.mjs window: no DISPLAY; run it under scripts/with-xvfb.sh");
  process.exit(2);
}
const sample = path.resolve(samples, "badge.tavel");
const tools = ["find_commands", "call_command", "inspect", "screenshot", "inspect_design", "inspect_objects", "inspect_hoop"];

// The JSON of a tool's text, or undefined with a failure noted.
// Opens the sample, then reads the three views; the design view is handed back.
async function readViews(client, who) {
  const listed = (await client.listTools()).tools;
  const names = listed.map((t) => t.name);
  check(JSON.stringify(names) === JSON.stringify(tools), `${who}: tools ${JSON.stringify(names)}`);
  const objectsTool = listed.find((t) => t.name === "inspect_objects");
  const limit = objectsTool?.inputSchema?.properties?.limit;
  check(limit?.type === "integer" && limit?.minimum === 1 && limit?.maximum === 5000,
        `${who}: inspect_objects schema ${JSON.stringify(objectsTool?.inputSchema)}`);

  const opened = await client.callTool({ name: "call_command", arguments: { id: "file.open", params: { path: sample } } });
  check(!opened.isError, `${who}: file.open: ${textOf(opened)}`);

  const design = jsonOf(await client.callTool({ name: "inspect_design", arguments: {} }), `${who} design`);
  check(design?.path === sample, `${who}: design path ${design?.path}`);
  check(Number.isInteger(design?.stitches) && design.stitches > 0, `${who}: design stitches ${design?.stitches}`);
  check(Array.isArray(design?.size_mm) && design.size_mm.length === 2 && design.size_mm.every((v) => v > 0),
        `${who}: design size ${JSON.stringify(design?.size_mm)}`);
  check(Array.isArray(design?.sewing) && design.sewing.length > 0 &&
          design.sewing.every((b, i) => b.block === i + 1 && /^#[0-9a-f]{6}$/.test(b.colour)),
        `${who}: design sewing ${JSON.stringify(design?.sewing)}`);
  check(design?.designs?.filter((d) => d.front).length === 1, `${who}: designs ${JSON.stringify(design?.designs)}`);

  const objects = jsonOf(await client.callTool({ name: "inspect_objects", arguments: { limit: 1 } }), `${who} objects`);
  check(objects?.count === design?.objects && objects?.listed === Math.min(1, objects?.count ?? 0) &&
          objects?.objects?.length === objects?.listed,
        `${who}: objects with limit 1: ${JSON.stringify(objects)?.slice(0, 300)}`);
  const whole = jsonOf(await client.callTool({ name: "inspect_objects", arguments: {} }), `${who} all objects`);
  const sewn = (whole?.objects ?? []).reduce((n, o) => n + o.stitches, 0);
  check(sewn > 0, `${who}: the objects carry no stitches`);
  const tooMany = await client.callTool({ name: "inspect_objects", arguments: { limit: 5001 } });
  check(tooMany.isError === true, `${who}: limit 5001 was read: ${textOf(tooMany).slice(0, 200)}`);

  const hoop = jsonOf(await client.callTool({ name: "inspect_hoop", arguments: {} }), `${who} hoop`);
  check(JSON.stringify(hoop?.export?.formats) === JSON.stringify(["dst", "dsb", "pes", "pec", "exp", "jef", "svg"]),
        `${who}: hoop ${JSON.stringify(hoop)}`);
  check(hoop?.hoop?.width_mm === design?.hoop?.width_mm, `${who}: the hoop views disagree`);
  return design;
}

async function withClient(who, client, transport, body) {
  let stderr = "";
  transport.stderr?.on("data", (chunk) => (stderr += chunk));
  try {
    await client.connect(transport);
    return await body(client);
  } catch (e) {
    check(false, `${who}: ${e?.stack ?? e}\nstderr: ${stderr}`);
    return undefined;
  } finally {
    await client.close().catch(() => {});
  }
}

// ---- without a window: both clients ----

const headlessData = freshDataDir(out, "views");
const headlessParams = { command: tavelo, args: ["mcp", "--headless"], env: programEnv(headlessData), stderr: "pipe" };
const headless = await withClient("2025 client", new LegacyClient({ name: "check-views", version: "1.0.0" }),
                                  new LegacyStdio(headlessParams), (c) => readViews(c, "2025 client"));
check(headless?.window === null, `headless: window ${JSON.stringify(headless?.window)}`);
const modern = await withClient("2026-07-28 client",
                                new Client({ name: "check-views", version: "1.0.0" },
                                           { versionNegotiation: { mode: { pin: "2026-07-28" } } }),
                                new StdioClientTransport(headlessParams), (c) => readViews(c, "2026-07-28 client"));
// Two runs of the same program on the same file: the same view.
check(JSON.stringify(modern) === JSON.stringify(headless), "the two clients read different design views");

// ---- through a window ----

// What two backends may tell apart: the window's own switches, and the revision, which
// holds the document's id from its own run's counter.
function comparable(view) {
  if (!view) return view;
  const { window: _w, revision: _r, ...rest } = view;
  return rest;
}

async function waitFor(pred, ms, what) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    if (pred()) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  check(false, `timed out waiting for ${what}`);
  return false;
}

if (mode === "window" && failures.length === 0) {
  const windowData = windowDataDir(out, "views-window");
  const env = { ...programEnv(windowData, { display: true }), TAVELO_CONTROL: "1", TAVELO_CONTROL_PORT: "0" };
  const window = spawn(tavelo, [], { env, stdio: ["ignore", "pipe", "pipe"] });
  let windowOutput = "";
  window.stdout.on("data", (c) => (windowOutput += c));
  window.stderr.on("data", (c) => (windowOutput += c));
  let exited = null;
  window.on("exit", (code, signal) => (exited = { code, signal }));
  try {
    const discovery = path.join(windowData, "control", "current.json");
    if (await waitFor(() => fs.existsSync(discovery) || exited !== null, 60000, "the window's control server")) {
      check(exited === null, `the window ended early: ${JSON.stringify(exited)} ${windowOutput}`);
      const bridged = await withClient(
        "window", new LegacyClient({ name: "check-views", version: "1.0.0" }),
        new LegacyStdio({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" }), (c) => readViews(c, "window"));
      check(bridged?.window !== null && typeof bridged?.window?.tool === "string",
            `window: window ${JSON.stringify(bridged?.window)}`);
      const a = JSON.stringify(comparable(headless));
      const b = JSON.stringify(comparable(bridged));
      if (a !== b) {
        fs.writeFileSync(path.join(out, "views-headless.json"), JSON.stringify(headless, null, 2));
        fs.writeFileSync(path.join(out, "views-window.json"), JSON.stringify(bridged, null, 2));
        check(false, `the design view differs headless and through the window (both written to ${out})`);
      } else {
        console.log(`through the window as without: ${bridged.objects} objects, ${bridged.stitches} stitches, ` +
                    `${bridged.sewing.length} colour blocks, tool ${bridged.window.tool}`);
      }
    }
  } finally {
    if (exited === null) window.kill("SIGTERM");
    await waitFor(() => exited !== null, 10000, "the window to close");
  }
}

finish(`the views through MCP clients (${mode}): as expected`);
