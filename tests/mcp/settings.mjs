// Satin columns and the settings clipboard as an agent sees them through `tavelo mcp --headless`:
// "Satin along a centre line" makes the design's two-edge column a line, leaving the other
// objects as they were; "Copy settings" then takes the first object's zigzag settings and
// "Paste settings" gives them to every selected object that can sew a zigzag, the fill
// keeping its own.
//
// usage: node settings.mjs TAVELO DESIGNS_DIR OUT_DIR
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, freshDataDir, jsonOf, programEnv, textOf } from "./common.mjs";

const [tavelo, designs, out] = process.argv.slice(2);
if (!tavelo || !designs || !out) {
  console.log("usage: node settings.mjs TAVELO DESIGNS_DIR OUT_DIR");
  process.exit(2);
}
const env = programEnv(freshDataDir(out, "settings"));

const client = new Client({ name: "check-settings", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--headless"], env, stderr: "pipe" });
let stderr = "";
transport.stderr?.on("data", (chunk) => (stderr += chunk));
try {
  await client.connect(transport);
  const call = async (id, params) => {
    const ran = await client.callTool({ name: "call_command", arguments: params ? { id, params } : { id } });
    check(!ran.isError && textOf(ran).startsWith(`Ran ${id}.`), `${id}: ${textOf(ran)}`);
    return textOf(ran);
  };
  const objects = async (who) => jsonOf(await client.callTool({ name: "inspect_objects", arguments: {} }), who);
  const summary = (view) => (view?.objects ?? []).map((o) => [o.name, o.kind, o.stitch_type]);

  await call("file.open", { path: path.resolve(designs, "stem_and_column.tavel") });
  const opened = await objects("opened");
  check(JSON.stringify(summary(opened)) ===
          JSON.stringify([["Stem", "line", "Zigzag"], ["Column", "column", "Satin"], ["Leaf", "shape", "Tatami fill"]]),
        `the design as opened: ${JSON.stringify(summary(opened))}`);

  // ---- the column made a centre line ----
  await call("edit.select_all");
  const converted = await call("satin.centre_line");
  const lines = await objects("converted");
  check(JSON.stringify(summary(lines)) ===
          JSON.stringify([["Stem", "line", "Zigzag"], ["Column", "line", "Satin"], ["Leaf", "shape", "Tatami fill"]]),
        `only the column became a line: ${JSON.stringify(summary(lines))} (${converted})`);

  // ---- the stem's settings given to the selection ----
  await call("edit.copy_settings");
  const pasted = await call("edit.paste_settings");
  const after = await objects("pasted");
  check(JSON.stringify(summary(after)) ===
          JSON.stringify([["Stem", "line", "Zigzag"], ["Column", "line", "Zigzag"], ["Leaf", "shape", "Tatami fill"]]),
        `the line took the zigzag, the fill kept its own: ${JSON.stringify(summary(after))} (${pasted})`);
  const settings = (view, name) => JSON.stringify(view?.objects?.find((o) => o.name === name)?.settings);
  check(settings(after, "Column") === settings(after, "Stem"),
        `the line wears the stem's settings: ${settings(after, "Column")} against ${settings(after, "Stem")}`);
  check(settings(after, "Leaf") === settings(lines, "Leaf"),
        `the fill's settings are unchanged: ${settings(after, "Leaf")}`);
} catch (e) {
  check(false, `client: ${e?.stack ?? e}\nstderr: ${stderr}`);
} finally {
  await client.close().catch(() => {});
}

finish("centre lines and pasted settings through the headless server");
