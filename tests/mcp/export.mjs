// A told export through `tavelo mcp --headless` with a real MCP client: the agent opens
// a sample, writes a DST at a path it names, and the program's own `convert` reads that
// file back with as many stitches as its `export` writes for the same design. A path the
// told-path rule refuses writes nothing, and every file written is in the log.
//
// usage: node export.mjs TAVELO SAMPLES_DIR OUT_DIR
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, freshDataDir, programEnv, textOf } from "./common.mjs";

const [tavelo, samples, out] = process.argv.slice(2);
if (!tavelo || !samples || !out) {
  console.log("usage: node export.mjs TAVELO SAMPLES_DIR OUT_DIR");
  process.exit(2);
}
const dataDir = freshDataDir(out, "export");
const env = programEnv(dataDir);
const written = path.join(dataDir, "written");
fs.mkdirSync(written);
const sample = path.resolve(samples, "badge.tavel");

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

// The program's command line as a person runs it; its one line of output.
function cli(...args) {
  const ran = spawnSync(tavelo, args, { env, encoding: "utf8" });
  check(ran.status === 0, `tavelo ${args.join(" ")}: exit ${ran.status}: ${ran.stdout}${ran.stderr}`);
  return ran.stdout.trim();
}

// "N stitches, M colours → out" from `convert`, which reads the machine file.
function stitchesRead(file) {
  const line = cli("convert", file, `${file}.exp`);
  const found = /^(\d+) stitch(?:es)?, (\d+) colours? /.exec(line);
  check(found !== null, `convert ${file}: ${line}`);
  return found ? { stitches: Number(found[1]), colours: Number(found[2]) } : undefined;
}

const client = new Client({ name: "check-export", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--headless"], env, stderr: "pipe" });
let stderr = "";
transport.stderr?.on("data", (chunk) => (stderr += chunk));
const target = path.join(written, "badge.dst");
try {
  await client.connect(transport);
  const call = (id, params) => client.callTool({ name: "call_command", arguments: { id, params } });

  const opened = await call("file.open", { path: sample });
  check(!opened.isError, `file.open: ${textOf(opened)}`);

  const exported = await call("file.export", { path: target });
  check(!exported.isError, `file.export: ${textOf(exported)}`);
  const reply = replyOf(exported);
  check(reply?.format === "dst", `file.export format: ${textOf(exported)}`);
  check(Array.isArray(reply?.files) && reply.files[0] === target, `file.export files: ${textOf(exported)}`);
  check(Number.isInteger(reply?.failing_checks), `file.export failing_checks: ${textOf(exported)}`);
  for (const file of reply?.files ?? []) check(fs.existsSync(file), `file.export listed ${file}, which isn't there`);

  // The rule for told writes comes first: a name of no machine format is refused whole.
  const refused = await call("file.export", { path: path.join(written, "badge.txt") });
  check(refused.isError === true &&
          textOf(refused) === "file.export writes only to an absolute path ending in a machine file's extension: " +
                                ".dst, .dsb, .pes, .pec, .exp, .jef or .svg",
        `file.export to .txt: ${textOf(refused)}`);
  const unknown = await call("file.export", { path: path.join(written, "other.dst"), format: "xyz" });
  check(unknown.isError === true, `file.export with format xyz ran: ${textOf(unknown)}`);
  check(!fs.existsSync(path.join(written, "badge.txt")) && !fs.existsSync(path.join(written, "other.dst")),
        "a refused export wrote a file");

  await client.close();
  check(stderr === "", `standard error ${JSON.stringify(stderr)}`);

  // The engine reads back what the agent wrote, stitch for stitch as the command line exports it.
  const mine = stitchesRead(target);
  const reference = path.join(out, "export-reference.dst");
  fs.rmSync(reference, { force: true });
  cli("export", sample, reference);
  const theirs = stitchesRead(reference);
  check(mine !== undefined && mine.stitches > 0, `the agent's DST has no stitches: ${JSON.stringify(mine)}`);
  check(JSON.stringify(mine) === JSON.stringify(theirs),
        `the agent's DST reads ${JSON.stringify(mine)}, the command line's ${JSON.stringify(theirs)}`);

  // Every file the told export wrote is in the log, and nothing that was refused.
  const log = fs.readFileSync(path.join(dataDir, "logs", "app.log"), "utf8");
  for (const file of reply?.files ?? []) check(log.includes(`told file.export wrote ${file}`), `log lacks ${file}:\n${log}`);
  check(!log.includes("badge.txt"), `the log names the refused path:\n${log}`);
} catch (e) {
  check(false, `${e?.stack ?? e}\nstderr: ${stderr}`);
} finally {
  await client.close().catch(() => {});
}

finish("A told export through the headless MCP server: as expected");
