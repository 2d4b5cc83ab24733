// An agent's command while a sheet is open in the person's window: a workflow script
// changes a design that was never saved and asks to close its tab, so the unsaved-changes
// question stays open; a real MCP client's `call_command` is then answered that a sheet
// is open and that nothing ran. Run it under scripts/with-xvfb.sh.
//
// usage: node sheet.mjs TAVELO SAMPLES_DIR OUT_DIR
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, failures, finish, windowDataDir, programEnv, textOf } from "./common.mjs";

const [tavelo, samples, out] = process.argv.slice(2);
if (!tavelo || !samples || !out) {
  console.log("usage: node sheet.mjs TAVELO SAMPLES_DIR OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("sheet.mjs: no DISPLAY; run it under scripts/with-xvfb.sh");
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

const data = windowDataDir(out, "sheet");
const sample = path.resolve(samples, "badge.tavel");
// The person's side: a changed, never saved design whose tab is asked to close; the
// question is left open for the agent to meet.
const script = path.join(data, "question.workflow");
fs.writeFileSync(script, [
  'wait "New"',
  `run file.open {"path": ${JSON.stringify(sample)}}`,
  "run edit.select_all",
  "run edit.copy",
  "run file.new",
  "run edit.paste",
  "key ctrl+w",
  `wait "Don't save" 10`,
  "hold 90",
  "",
].join("\n"));
const env = {
  ...programEnv(data, { display: true }),
  TAVELO_CONTROL: "1",
  TAVELO_CONTROL_PORT: "0",
  TAVELO_WORKFLOW: script,
  TAVELO_WORKFLOW_LOG: path.join(data, "question.log"),
};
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
    const client = new Client({ name: "check-sheet", version: "1.0.0" });
    try {
      await client.connect(transport);
      // The script's steps take a few frames each; the question is open once the
      // window's own run says so.
      let last = "";
      await waitFor(async () => {
        const r = await client.callTool({ name: "call_command", arguments: { id: "view.guides.lock" } });
        last = textOf(r);
        return r.isError === true && last.includes("a sheet is open in Tavelo's window");
      }, 60000, "the question to hold the agent's command");
      check(last.includes("a sheet is open in Tavelo's window"), `call_command answered: ${last}`);
      check(last.includes("Nothing ran"), `call_command answered: ${last}`);
      // The question is still the person's to answer: asking again meets it again.
      const again = await client.callTool({ name: "call_command", arguments: { id: "file.save" } });
      check(again.isError === true && textOf(again).includes("a sheet is open"), `file.save answered: ${textOf(again)}`);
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

finish("an agent's command while the unsaved-changes question is open: told a sheet is open");
