// The production commands asked by an agent through a real window (`tavelo mcp --window`):
// "design.threads" answers that it opens a dialog and opens none, so the next command
// runs; a told "file.export" with a path writes there and replies with its files, the
// machine file first, then the worksheet beside it. Run it under scripts/with-xvfb.sh.
//
// usage: node production.mjs TAVELO SAMPLES_DIR OUT_DIR
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, windowDataDir, programEnv, textOf } from "./common.mjs";

const [tavelo, samples, out] = process.argv.slice(2);
if (!tavelo || !samples || !out) {
  console.log("usage: node production.mjs TAVELO SAMPLES_DIR OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("production.mjs: no DISPLAY; run it under scripts/with-xvfb.sh");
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

// The JSON a call_command result carries after its "Ran <id>." line.
function replyOf(result) {
  const text = textOf(result);
  const at = text.indexOf("\n");
  try {
    return JSON.parse(at < 0 ? "null" : text.slice(at + 1));
  } catch {
    return undefined;
  }
}

const data = windowDataDir(path.resolve(out), "production");
const written = path.join(data, "written");
fs.mkdirSync(written);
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
    const client = new Client({ name: "check-production", version: "1.0.0" });
    try {
      await client.connect(transport);
      const call = (id, params) =>
        client.callTool({ name: "call_command", arguments: params ? { id, params } : { id } });

      const opened = await call("file.open", { path: path.resolve(samples, "badge.tavel") });
      check(!opened.isError, `file.open: ${textOf(opened)}`);

      const threads = await call("design.threads");
      check(threads.isError === true && textOf(threads) === "design.threads opens a dialog: it runs from the window",
            `design.threads answered: ${textOf(threads)}`);
      // No sheet was left open: the window takes the next command.
      const all = await call("edit.select_all");
      check(!all.isError, `edit.select_all after design.threads: ${textOf(all)}`);

      const target = path.join(written, "badge.dst");
      const exported = await call("file.export", { path: target });
      check(!exported.isError, `file.export: ${textOf(exported)}`);
      const reply = replyOf(exported);
      check(JSON.stringify(reply?.files?.slice(0, 2)) ===
              JSON.stringify([target, path.join(written, "badge.worksheet.html")]),
            `file.export files: ${textOf(exported)}`);
      check(reply?.format === "dst", `file.export format: ${textOf(exported)}`);
      for (const file of reply?.files ?? []) {
        check(fs.existsSync(file) && fs.statSync(file).size > 0, `file.export listed ${file}, which is empty or missing`);
      }
      const exts = (reply?.files ?? []).map((f) => path.basename(f).split(".").slice(1).join("."));
      check(JSON.stringify(exts.filter((e) => e === "dst")) === JSON.stringify(["dst"]), `one machine file: ${exts}`);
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

finish("the production commands through a window: design.threads opens a dialog, file.export replies with its files");
