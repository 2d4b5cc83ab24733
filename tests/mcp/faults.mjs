// `tavelo mcp --headless` under faults a real client can cause, over raw pipes: lines at
// and just past the 4 MiB limit, and a client that stops reading and closes its end of
// standard output while replies are still being written.
//
// usage: node faults.mjs TAVELO OUT_DIR
import { spawn } from "node:child_process";

import { check, finish, freshDataDir, programEnv } from "./common.mjs";

const [tavelo, out] = process.argv.slice(2);
if (!tavelo || !out) {
  console.log("usage: node faults.mjs TAVELO OUT_DIR");
  process.exit(2);
}
const limit = 4 * 1024 * 1024;

function start(name) {
  const child = spawn(tavelo, ["mcp", "--headless"], {
    env: programEnv(freshDataDir(out, name)),
    stdio: ["pipe", "pipe", "pipe"],
  });
  const ended = new Promise((resolve) => {
    let stderr = "";
    child.stderr.on("data", (chunk) => (stderr += chunk));
    child.on("close", (code, signal) => resolve({ code, signal, stderr }));
  });
  // A write to a server that already left is part of what these checks provoke.
  child.stdin.on("error", () => {});
  return { child, ended };
}

// A ping request padded with blanks inside the object to exactly `bytes` bytes.
function paddedPing(id, bytes) {
  const head = `{"jsonrpc":"2.0","id":${id},"method":"ping"`;
  return head + " ".repeat(bytes - head.length - 1) + "}";
}

const initialize = JSON.stringify({
  jsonrpc: "2.0", id: 0, method: "initialize",
  params: { protocolVersion: "2025-11-25", capabilities: {}, clientInfo: { name: "faults", version: "1" } },
});

// ---- the 4 MiB limit: counted while reading, the next line read as usual ----
{
  const { child, ended } = start("limit");
  let stdout = "";
  child.stdout.setEncoding("utf8");
  child.stdout.on("data", (chunk) => (stdout += chunk));
  const at = paddedPing(1, limit);
  const past = paddedPing(2, limit + 1);
  check(Buffer.byteLength(at) === limit && Buffer.byteLength(past) === limit + 1, "the padded lines have the wrong size");
  child.stdin.write(`${initialize}\n${at}\n${past}\n{"jsonrpc":"2.0","id":3,"method":"ping"}\n`);
  child.stdin.end();
  const { code, signal, stderr } = await ended;
  check(code === 0 && signal === null, `limit: exit ${code} signal ${signal}, stderr ${stderr}`);
  const lines = stdout.split("\n");
  check(lines.at(-1) === "", "limit: the output doesn't end with a line feed");
  const replies = lines.filter((l) => l !== "").map((l) => JSON.parse(l));
  check(replies.length === 4, `limit: ${replies.length} replies, want 4: ${stdout.slice(0, 500)}`);
  if (replies.length === 4) {
    check(replies[0].id === 0 && replies[0].result?.serverInfo?.name === "tavelo", `limit: initialize ${JSON.stringify(replies[0])}`);
    check(JSON.stringify(replies[1]) === '{"id":1,"jsonrpc":"2.0","result":{}}', `limit: exactly 4 MiB ${JSON.stringify(replies[1])}`);
    check(JSON.stringify(replies[2]) === '{"error":{"code":-32600,"message":"request too large"},"id":null,"jsonrpc":"2.0"}',
          `limit: one byte more ${JSON.stringify(replies[2])}`);
    check(JSON.stringify(replies[3]) === '{"id":3,"jsonrpc":"2.0","result":{}}', `limit: the next line ${JSON.stringify(replies[3])}`);
  }
}

// ---- a client that leaves mid-reply: status 1 with one "mcp: " line, never SIGPIPE ----
{
  const { child, ended } = start("gone");
  // Replies pile up unread until the pipe is full and the server waits in a write; then
  // the client closes its end.
  child.stdout.pause();
  const list = (id) => JSON.stringify({ jsonrpc: "2.0", id, method: "tools/call", params: { name: "find_commands", arguments: {} } });
  let requests = `${initialize}\n`;
  for (let id = 1; id <= 40; ++id) requests += `${list(id)}\n`;
  child.stdin.write(requests);
  await new Promise((resolve) => setTimeout(resolve, 1500));
  child.stdout.destroy();
  // Should every reply have fitted into the pipe, the next one meets the closed end.
  child.stdin.write(`${list(41)}\n`);
  child.stdin.end();
  const { code, signal, stderr } = await ended;
  check(signal === null, `gone: ended by ${signal}`);
  check(code === 1, `gone: exit ${code}, want 1; stderr ${stderr}`);
  const lines = stderr.split("\n").filter((l) => l !== "");
  check(lines.length === 1 && lines[0].startsWith("mcp: "), `gone: stderr ${JSON.stringify(stderr)}`);
}

finish("MCP server faults: the 4 MiB limit and a vanished client as expected");
