// An agent looks at a first start: on a fresh data folder the window greets with the
// setup sheet, and a real MCP client's `inspect` of "ui" shows the sheet's dialog layer
// with its title, its first page and its footer. Run it under scripts/with-xvfb.sh.
//
// usage: node setup.mjs TAVELO OUT_DIR
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, freshDataDir, programEnv, textOf } from "./common.mjs";

const [tavelo, out] = process.argv.slice(2);
if (!tavelo || !out) {
  console.log("usage: node setup.mjs TAVELO OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("setup.mjs: no DISPLAY; run it under scripts/with-xvfb.sh");
  process.exit(2);
}

async function waitFor(pred, ms, what) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    if (await pred()) return true;
    await new Promise((r) => setTimeout(r, 200));
  }
  check(false, `timed out waiting for ${what}`);
  return false;
}

// Nothing in the data folder: the library says setup was never done.
const data = freshDataDir(out, "setup");
const env = { ...programEnv(data, { display: true }), TAVELO_CONTROL: "1", TAVELO_CONTROL_PORT: "0" };
const window = spawn(tavelo, [], { env, stdio: ["ignore", "pipe", "pipe"] });
let windowOutput = "";
window.stdout.on("data", (c) => (windowOutput += c));
window.stderr.on("data", (c) => (windowOutput += c));
let exited = null;
window.on("exit", (code, signal) => (exited = { code, signal }));

const discovery = path.join(data, "control", "current.json");
try {
  if (await waitFor(() => fs.existsSync(discovery) || exited !== null, 60000, "the window's control server")) {
    check(exited === null, `the window ended early: ${JSON.stringify(exited)} ${windowOutput}`);
    const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" });
    let stderr = "";
    transport.stderr?.on("data", (c) => (stderr += c));
    const client = new Client({ name: "check-setup", version: "1.0.0" });
    try {
      await client.connect(transport);
      let ui = "";
      await waitFor(async () => {
        const r = await client.callTool({ name: "inspect", arguments: { what: "ui" } });
        ui = textOf(r);
        return !r.isError && ui.includes("Set up Tavelo");
      }, 30000, "the setup sheet in the window's controls");
      for (const text of ["Set up Tavelo", "Step 1 of 4: Your machine", "Brother / Baby Lock", "Next", "Skip"]) {
        check(ui.includes(text), `inspect ui lacks ${JSON.stringify(text)}: ${ui.slice(0, 2000)}`);
      }
      check(/dialog/i.test(ui), `inspect ui shows no dialog layer: ${ui.slice(0, 2000)}`);
      // The person's sheet holds the agent's commands until it is answered.
      const r = await client.callTool({ name: "call_command", arguments: { id: "file.new" } });
      check(r.isError === true && textOf(r).includes("a sheet is open"), `file.new answered: ${textOf(r)}`);
    } catch (e) {
      check(false, `client: ${e?.stack ?? e}\nstderr: ${stderr}`);
    } finally {
      await client.close().catch(() => {});
    }
  }
} finally {
  if (exited === null) window.kill("SIGTERM");
  await waitFor(() => exited !== null, 15000, "the window to close");
}

finish("an agent's look at a first start: the setup sheet's dialog layer");
