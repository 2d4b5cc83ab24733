/*
 * Tests a JSON-RPC tool server from the inside out: replies to single lines and batches, splitting
 * input into messages, the serving loop, the argument check, and the helpers that build
 * definitions and results. Most cases sit in tables: run_lines passes each line to a new server
 * over a counting fake provider, and run_checks passes a schema and arguments straight to the
 * check. Replies are compared as whole text, so key order, number form and wording all count. The
 * reading tests use scripted sources with small limits, and the serving tests add a stuttering
 * sink and real pipes. Expected replies may hold marks such as {info}, which expand fills in
 * before the comparison.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/control/rpc.hpp"
#include "pieces.hpp"

namespace rpc_test {

namespace rpc = zorl::control::rpc;
namespace protocol = zorl::control::protocol;
namespace server = zorl::control::server;
using rpc::Json;
using rpc::Value;

namespace {

// Dereferences the parse result without a check, so the text must be valid JSON; a typing slip in
// a case's schema or arguments is not reported as a parse error here.
Value parsed(std::string_view text) { return *zorl::core::json::parse(text, zorl::core::json::Duplicates::KeepLast); }

// Builds the schema of one argument. The strings are copied into the value, so the views need not
// outlive the call.
Json prop(std::string_view type, std::string_view description) {
  Value v = Value::object();
  v["type"] = std::string(type);
  v["description"] = std::string(description);
  return v;
}

// The catalogue the fake provider lists: built with the same builders a real provider uses.
Json catalogue() {
  Json what = prop("string", "What to read");
  // The enum is what makes `inspect` refuse a `what` of "design" while "ui" runs.
  what.get()["enum"] = Value::array({"ui", "commands"});
  Value tools = Value::array();
  // The empty list after the properties means that no argument is required, so a call of `inspect`
  // with no arguments at all passes the check and reaches the provider as {}.
  tools.push_back(rpc::tool("inspect", "Inspect", "Read the state.",
                            rpc::object(rpc::props({{"what", what}, {"params", prop("object", "Its params")}}), {}), false)
                      .get());
  // The one tool here with a required argument, `id`; a call with just `params` is refused before
  // the provider sees it.
  tools.push_back(rpc::tool("call_command", "Run a command", "Run one.",
                            rpc::object(rpc::props({{"id", prop("string", "The id")}, {"params", prop("object", "Params")}}),
                                        {"id"}),
                            true)
                      .get());
  // The integer argument lets the cases tell 3, which runs, from 2.0, which is refused although
  // its value is whole.
  tools.push_back(rpc::tool("find_commands", "Find commands", "Look.",
                            rpc::object(rpc::props({{"limit", prop("integer", "At most")}}), {}), false)
                      .get());
  return tools;
}

// Counts what the server asked of it, so a test can prove that nothing ran.
struct Counting final : rpc::Tools {
  // Goes up by one for each time the server fetches the list, which shows both that a ping needs
  // none and that the list is not kept between requests.
  int lists = 0;
  int instructions_asked = 0;
  std::vector<std::string> calls;  // name and compact arguments
  // A field rather than a fixed answer, so a test can swap the list between two requests to the
  // same server.
  Json listed = catalogue();
  Json list() override {
    ++lists;
    return listed;
  }
  Json call(std::string_view name, const Value& arguments) override {
    // Recorded on entry, so an empty vector proves that no call got past the server's own checks.
    // The arguments are written as compact JSON: {"what":"ui"} is recorded as inspect
    // {"what":"ui"}.
    calls.push_back(std::string(name) + " " + protocol::write(arguments));
    // Echoes the recorded call, so the reply text shows which arguments the provider was given.
    return rpc::text_result("ran " + calls.back(), false);
  }
  std::string instructions() override {
    ++instructions_asked;
    return "Use the tools.";
  }
};

rpc::ServerInfo info() { return {"app", "App", "1.2.3"}; }

// The JSON form of info() with its keys in sorted order; the two must change together, or every
// expected reply with {info} in it fails.
constexpr std::string_view server_info = R"({"name":"app","title":"App","version":"1.2.3"})";
// The same list and order that SupportedVersionsNewestFirst expects from rpc::supported(); a new
// version has to be added in both places.
constexpr std::string_view versions = R"(["2026-07-28","2025-11-25","2025-06-18","2025-03-26","2024-11-05"])";

// Fills {info}, {versions} and {tools} into an expected reply.
std::string expand(std::string text) {
  // Replaces every occurrence, searching from the start again after each one. A value must
  // therefore not contain its own mark, or the loop would not end. Marks are filled in the order
  // of the calls below, so a mark inside an earlier value would be expanded too.
  auto put = [&](std::string_view mark, std::string_view value) {
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
  };
  put("{info}", server_info);
  put("{versions}", versions);
  // Taken from a freshly built catalogue, so the expected list follows changes to catalogue()
  // without any edit to the cases.
  put("{tools}", protocol::write(catalogue().get()));
  return text;
}

// One input line with everything it should cause. Because `calls` defaults to empty, a case that
// leaves it out also claims that no tool ran.
struct LineCase {
  std::string line;
  std::string reply;  // empty: no reply at all
  std::vector<std::string> calls = {};
};

// Each case gets its own provider and server, so no recorded call or server state carries over and
// the cases can be reordered freely.
void run_lines(const std::vector<LineCase>& cases) {
  for (const auto& c : cases) {
    Counting tools;
    rpc::Server s(tools, info());
    auto reply = s.handle_line(c.line);
    const std::string expected = expand(c.reply);
    if (expected.empty()) {
      // The streamed part is evaluated when the expectation fails, which is exactly when there is
      // a reply to dereference.
      EXPECT_FALSE(reply) << c.line << " gave " << *reply;
    } else {
      // A missing reply turns into "(none)", which differs from any expected JSON, so the case
      // fails with a readable message instead of reading an empty optional.
      EXPECT_EQ(reply.value_or("(none)"), expected) << c.line;
    }
    // Checked for error replies and silent lines too, since a refused call that still ran would
    // look right from its reply alone.
    EXPECT_EQ(tools.calls, c.calls) << c.line;
  }
}

TEST(RpcServer, MessagesThatGetNoReply) {
  // Lines of nothing but white space are ignored rather than reported as parse errors. A message
  // with a "result" or "error" member counts as a reply by the member's presence: the last case is
  // dropped although its result is null and its method is not a string.
  run_lines({
      {"", ""},
      {"   \r", ""},
      {"\t \xE2\x80\xA8\xC2\xA0 ", ""},  // Unicode white space: LINE SEPARATOR, NO-BREAK SPACE
      // Notifications run nothing, whatever their method.
      {R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"inspect"}})", ""},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", ""},
      {R"({"method":"no/such/thing"})", ""},
      // Replies from the client are dropped.
      {R"({"id":1,"result":{}})", ""},
      {R"({"id":1,"error":{"code":1,"message":"x"}})", ""},
      {R"({"result":null,"method":5})", ""},
  });
}

// Text that can't be parsed gives -32700, a message of the wrong shape -32600 and an unknown
// method -32601. The id is echoed wherever the message has one and is null otherwise, as for {} or
// a bare 5.
TEST(RpcServer, MalformedMessagesGetTheirErrors) {
  const std::string long_method(100, 'm');
  run_lines({
      {"\xFF{}", R"({"error":{"code":-32700,"message":"parse error: input is not UTF-8"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"id":1,"method":"ping")",
       R"j({"error":{"code":-32700,"message":"parse error: the text is not valid JSON (line 1, column 24)"},"id":null,"jsonrpc":"2.0"})j"},
      {"{\"id\":1,\n\"method\" 5}",
       R"j({"error":{"code":-32700,"message":"parse error: the text is not valid JSON (line 2, column 10)"},"id":null,"jsonrpc":"2.0"})j"},
      {"5", R"({"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"})"},
      {R"("ping")", R"({"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"id":1})", R"({"error":{"code":-32600,"message":"missing `method`"},"id":1,"jsonrpc":"2.0"})"},
      {R"({"id":"a","method":7})", R"({"error":{"code":-32600,"message":"missing `method`"},"id":"a","jsonrpc":"2.0"})"},
      {R"({})", R"({"error":{"code":-32600,"message":"missing `method`"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"id":1,"method":"resources/list"})",
       R"({"error":{"code":-32601,"message":"method `resources/list` not found"},"id":1,"jsonrpc":"2.0"})"},
      {R"({"id":1,"method":"prompts/list"})",
       R"({"error":{"code":-32601,"message":"method `prompts/list` not found"},"id":1,"jsonrpc":"2.0"})"},
      {R"({"id":1,"method":"PING"})", R"({"error":{"code":-32601,"message":"method `PING` not found"},"id":1,"jsonrpc":"2.0"})"},
      {R"({"id":1,"method":")" + long_method + R"("})",
       R"({"error":{"code":-32601,"message":"method `)" + std::string(64, 'm') + R"(` not found"},"id":1,"jsonrpc":"2.0"})"},
  });
}

TEST(RpcServer, HousekeepingMethods) {
  // VERSION is replaced by init below, while {info} stays in the text until run_lines expands it.
  const std::string initialized =
      R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"tools":{"listChanged":false}},"instructions":"Use the tools.","protocolVersion":"VERSION","serverInfo":{info}}})";
  // Builds the expected handshake reply for the version the server should settle on, which is not
  // always the one asked for. 2025-03-26 and 2024-11-05 come back as asked; 2026-07-28, an unknown
  // "1.0", a number or no version at all give 2025-11-25.
  auto init = [&](std::string_view version) {
    std::string s = initialized;
    // The 7 is the length of "VERSION"; a renamed placeholder needs its new length here.
    s.replace(s.find("VERSION"), 7, version);
    return s;
  };
  // The id may be any JSON value, even null or an object. It comes back with its keys sorted and
  // its numbers as written, so [2.0] does not become [2]. A null id still asks for a reply; a
  // message without an id is a notification. Params that ping has no use for, such as [1], are
  // ignored.
  run_lines({
      {R"({"id":1,"method":"ping"})", R"({"id":1,"jsonrpc":"2.0","result":{}})"},
      {"{\"id\":1,\"method\":\"ping\"}\r", R"({"id":1,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":null,"method":"ping"})", R"({"id":null,"jsonrpc":"2.0","result":{}})"},
      {R"({"method":"ping","id":{"z":1,"a":[2.0]}})", R"({"id":{"a":[2.0],"z":1},"jsonrpc":"2.0","result":{}})"},
      {R"({"id":1,"method":"ping","params":[1]})", R"({"id":1,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})", init("2025-03-26")},
      {R"({"id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{}}})", init("2024-11-05")},
      {R"({"id":1,"method":"initialize","params":{"protocolVersion":"2026-07-28"}})", init("2025-11-25")},
      {R"({"id":1,"method":"initialize","params":{"protocolVersion":"1.0"}})", init("2025-11-25")},
      {R"({"id":1,"method":"initialize","params":{"protocolVersion":20250618}})", init("2025-11-25")},
      {R"({"id":1,"method":"initialize"})", init("2025-11-25")},
      {R"({"id":1,"method":"server/discover"})",
       R"({"id":1,"jsonrpc":"2.0","result":{"_meta":{"io.modelcontextprotocol/serverInfo":{info}},"cacheScope":"private","capabilities":{"tools":{}},"instructions":"Use the tools.","resultType":"complete","supportedVersions":{versions},"ttlMs":0}})"},
      {R"({"id":1,"method":"tools/list","params":{"cursor":"x"}})", R"({"id":1,"jsonrpc":"2.0","result":{"tools":{tools}}})"},
  });
}

TEST(RpcServer, ProtocolVersionPerRequest) {
  // The version goes in as raw JSON text, so a string has to bring its own quotes. That is what
  // lets the cases pass the number 7 and null, which are refused with an empty "requested".
  auto meta = [](std::string_view method, std::string_view version) {
    return std::string(R"({"id":1,"method":")") + std::string(method) +
           R"(","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":)" + std::string(version) + "}}}";
  };
  // Stands first in every expected result because an underscore sorts before the lower-case
  // letters of the other keys.
  const std::string decorated = R"("_meta":{"io.modelcontextprotocol/serverInfo":{info}})";
  // A request that names 2026-07-28 in its "_meta" gets a result with server information and a
  // "resultType"; one that names an older supported version gets the plain result. Error replies
  // are not dressed, as the last case shows. The initialize case keeps the two mechanisms apart:
  // "_meta" decides the dressing, while the version in the result is still 2025-11-25, since the
  // params have no version of their own.
  run_lines({
      {meta("ping", R"("2026-07-28")"), R"({"id":1,"jsonrpc":"2.0","result":{)" + decorated + R"(,"resultType":"complete"}})"},
      {meta("ping", R"("2025-06-18")"), R"({"id":1,"jsonrpc":"2.0","result":{}})"},
      {meta("ping", R"("2099-01-01")"),
       R"({"error":{"code":-32022,"data":{"requested":"2099-01-01","supported":{versions}},"message":"Unsupported protocol version"},"id":1,"jsonrpc":"2.0"})"},
      {meta("ping", "7"),
       R"({"error":{"code":-32022,"data":{"requested":"","supported":{versions}},"message":"Unsupported protocol version"},"id":1,"jsonrpc":"2.0"})"},
      {meta("ping", "null"),
       R"({"error":{"code":-32022,"data":{"requested":"","supported":{versions}},"message":"Unsupported protocol version"},"id":1,"jsonrpc":"2.0"})"},
      // A "_meta" that isn't an object names no version.
      {R"({"id":1,"method":"ping","params":{"_meta":"2099-01-01"}})", R"({"id":1,"jsonrpc":"2.0","result":{}})"},
      {meta("tools/list", R"("2026-07-28")"),
       R"({"id":1,"jsonrpc":"2.0","result":{)" + decorated + R"(,"cacheScope":"private","resultType":"complete","tools":{tools},"ttlMs":0}})"},
      {meta("tools/list", R"("2025-11-25")"), R"({"id":1,"jsonrpc":"2.0","result":{"tools":{tools}}})"},
      // Its own "_meta" and "resultType" already; nothing is added twice.
      {meta("server/discover", R"("2026-07-28")"),
       R"({"id":1,"jsonrpc":"2.0","result":{)" + decorated +
           R"(,"cacheScope":"private","capabilities":{"tools":{}},"instructions":"Use the tools.","resultType":"complete","supportedVersions":{versions},"ttlMs":0}})"},
      {meta("initialize", R"("2026-07-28")"),
       R"({"id":1,"jsonrpc":"2.0","result":{)" + decorated +
           R"(,"capabilities":{"tools":{"listChanged":false}},"instructions":"Use the tools.","protocolVersion":"2025-11-25","resultType":"complete","serverInfo":{info}}})"},
      // The version is judged before the method is looked up or run.
      {meta("no/such", R"("2099")"),
       R"({"error":{"code":-32022,"data":{"requested":"2099","supported":{versions}},"message":"Unsupported protocol version"},"id":1,"jsonrpc":"2.0"})"},
      {R"({"id":1,"method":"tools/call","params":{"name":"inspect","_meta":{"io.modelcontextprotocol/protocolVersion":"1"}}})",
       R"({"error":{"code":-32022,"data":{"requested":"1","supported":{versions}},"message":"Unsupported protocol version"},"id":1,"jsonrpc":"2.0"})"},
      {meta("no/such", R"("2026-07-28")"), R"({"error":{"code":-32601,"message":"method `no/such` not found"},"id":1,"jsonrpc":"2.0"})"},
  });
}

TEST(RpcServer, ToolCallsRunOnlyWhatPassesTheCheck) {
  auto call = [](std::string_view params) { return R"({"id":7,"method":"tools/call","params":)" + std::string(params) + "}"; };
  // The sentence is pasted between JSON quotes unchanged, so any quote inside it must already be
  // escaped by the caller, as in \"integer\".
  auto failed = [](std::string_view sentence) {
    return R"({"id":7,"jsonrpc":"2.0","result":{"content":[{"text":")" + std::string(sentence) +
           R"(","type":"text"}],"isError":true}})";
  };
  // The counterpart of `failed` for calls that name no usable tool: the message has an "error"
  // member instead of a result marked isError.
  auto rpc_error = [](std::string_view message) {
    return R"({"error":{"code":-32602,"message":")" + std::string(message) + R"("},"id":7,"jsonrpc":"2.0"})";
  };
  const std::string long_name(80, 'n');
  // Missing and null arguments both become {} before the check, but an array or a string is
  // refused. So {"name":"inspect","arguments":null} runs as `inspect {}`, while "arguments":[1]
  // fails. The cases without a third entry also assert that the provider was not called.
  run_lines({
      {call(R"({"name":"inspect","arguments":{"what":"ui"}})"),
       R"({"id":7,"jsonrpc":"2.0","result":{"content":[{"text":"ran inspect {\"what\":\"ui\"}","type":"text"}]}})",
       {R"(inspect {"what":"ui"})"}},
      {call(R"({"name":"inspect","arguments":null})"),
       R"({"id":7,"jsonrpc":"2.0","result":{"content":[{"text":"ran inspect {}","type":"text"}]}})", {"inspect {}"}},
      {call(R"({"name":"inspect"})"), R"({"id":7,"jsonrpc":"2.0","result":{"content":[{"text":"ran inspect {}","type":"text"}]}})",
       {"inspect {}"}},
      {call(R"({"name":"find_commands","arguments":{"limit":3}})"),
       R"({"id":7,"jsonrpc":"2.0","result":{"content":[{"text":"ran find_commands {\"limit\":3}","type":"text"}]}})",
       {R"(find_commands {"limit":3})"}},
      // Arguments the schema refuses: the tool's failure, as a result, and nothing runs.
      {call(R"({"name":"inspect","arguments":{"what":"design"}})"),
       failed(R"(inspect: `what` must be one of [\"ui\",\"commands\"])")},
      {call(R"({"name":"inspect","arguments":[1]})"), failed("inspect: arguments must be an object")},
      {call(R"({"name":"inspect","arguments":"ui"})"), failed("inspect: arguments must be an object")},
      {call(R"({"name":"call_command","arguments":{"params":{}}})"), failed("call_command: missing required argument `id`")},
      {call(R"({"name":"find_commands","arguments":{"limit":2.0}})"),
       failed(R"(find_commands: argument `limit` must be of type \"integer\")")},
      {call(R"({"name":"find_commands","arguments":{"query":"x"}})"),
       failed("find_commands: unknown argument `query`; its arguments are: limit")},
      // No such tool, or no name: a JSON-RPC error.
      {call(R"({"name":"nope","arguments":{}})"), rpc_error("unknown tool `nope`")},
      {call(R"({"name":")" + long_name + R"("})"), rpc_error("unknown tool `" + std::string(64, 'n') + "`")},
      {call(R"({"name":5})"), rpc_error("missing tool `name`")},
      {call(R"({"arguments":{}})"), rpc_error("missing tool `name`")},
      {call("[]"), rpc_error("missing tool `name`")},
      {R"({"id":7,"method":"tools/call"})", rpc_error("missing tool `name`")},
      // The per-request form dresses tool results, failed ones too.
      {call(R"({"name":"inspect","arguments":{"what":1},"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}})"),
       R"({"id":7,"jsonrpc":"2.0","result":{"_meta":{"io.modelcontextprotocol/serverInfo":{info}},"content":[{"text":"inspect: argument `what` must be of type \"string\"","type":"text"}],"isError":true,"resultType":"complete"}})"},
      {call(R"({"name":"inspect","_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}})"),
       R"({"id":7,"jsonrpc":"2.0","result":{"_meta":{"io.modelcontextprotocol/serverInfo":{info}},"content":[{"text":"ran inspect {}","type":"text"}],"resultType":"complete"}})",
       {"inspect {}"}},
  });
}

// One server handles all the requests here, so the counters add up from step to step and the order
// of the lines matters.
TEST(RpcServer, AsksTheProviderAfreshAndOnlyWhenNeeded) {
  Counting tools;
  rpc::Server s(tools, info());
  s.handle_line(R"({"id":1,"method":"ping"})");
  // A name that isn't a string is refused before the list is fetched, so the count of lists stays
  // at zero.
  s.handle_line(R"({"id":1,"method":"tools/call","params":{"name":5}})");
  EXPECT_EQ(tools.lists, 0);
  EXPECT_EQ(tools.instructions_asked, 0);
  s.handle_line(R"({"id":1,"method":"tools/list"})");
  // The call is refused because `x` is not an argument of `inspect`, yet the list had to be
  // fetched to know that. With the tools/list request before it this makes two.
  s.handle_line(R"({"id":1,"method":"tools/call","params":{"name":"inspect","arguments":{"x":1}}})");
  EXPECT_EQ(tools.lists, 2);
  // A tool that has gone from the list can no longer be called.
  tools.listed = Value::array();
  EXPECT_EQ(s.handle_line(R"({"id":1,"method":"tools/call","params":{"name":"inspect"}})"),
            R"({"error":{"code":-32602,"message":"unknown tool `inspect`"},"id":1,"jsonrpc":"2.0"})");
  EXPECT_TRUE(tools.calls.empty());
  s.handle_line(R"({"id":1,"method":"initialize"})");
  s.handle_line(R"({"id":1,"method":"server/discover"})");
  // One for initialize and one for server/discover; the text is not kept from the first to the
  // second.
  EXPECT_EQ(tools.instructions_asked, 2);
}

// A provider whose result is not an object would make a reply whose "result" isn't one.
TEST(RpcServer, AResultThatIsNotAnObjectBecomesAFailedResult) {
  struct Odd final : rpc::Tools {
    // The real catalogue is listed so that the call passes the check and gets as far as the odd
    // result.
    Json list() override { return catalogue(); }
    Json call(std::string_view, const Value&) override { return Value::array({1}); }
    std::string instructions() override { return ""; }
  } tools;
  rpc::Server s(tools, info());
  // The replacement result goes through the same dressing as any other, so "_meta" and
  // "resultType" are there beside isError.
  EXPECT_EQ(s.handle_line(R"({"id":1,"method":"tools/call","params":{"name":"inspect","_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}})"),
            expand(R"({"id":1,"jsonrpc":"2.0","result":{"_meta":{"io.modelcontextprotocol/serverInfo":{info}},"content":[{"text":"the tool gave no result","type":"text"}],"isError":true,"resultType":"complete"}})"));
}

TEST(RpcServer, Batches) {
  // Makes a batch of n elements, either pings with the ids 0 to n-1 or, with `notify`, messages
  // without an id. For n = 2 the pings are [{"id":0,"method":"ping"},{"id":1,"method":"ping"}].
  auto pings = [](int n, bool notify = false) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) {
      if (i) s += ",";
      s += notify ? R"({"method":"tools/list"})" : R"({"id":)" + std::to_string(i) + R"(,"method":"ping"})";
    }
    return s + "]";
  };
  std::string hundred = "[";
  // The comma goes before every element but the first, so the text matches the server's compact
  // array exactly.
  for (int i = 0; i < 100; ++i) hundred += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) + R"(,"jsonrpc":"2.0","result":{}})";
  hundred += "]";
  // A batch of 100 is answered and one of 101 is refused as a whole, with a single error object
  // rather than an array. A batch of notifications gets no reply at all, not an empty array. In
  // the mixed batch six elements give four replies: the notification and the client's reply add
  // nothing, and the inner [] is an error of its own, not a nested batch.
  run_lines({
      {"[]", R"({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})"},
      {" [ ] ", R"({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})"},
      {pings(101), R"({"error":{"code":-32600,"message":"batch too large"},"id":null,"jsonrpc":"2.0"})"},
      {pings(100), hundred},
      {pings(3, true), ""},
      {R"([{"id":1,"method":"ping"},{"method":"ping"},5,{"id":2,"result":1},[],{"id":3,"method":"tools/call","params":{"name":"inspect"}}])",
       R"([{"id":1,"jsonrpc":"2.0","result":{}},)"
       R"({"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"},)"
       R"({"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"},)"
       R"({"id":3,"jsonrpc":"2.0","result":{"content":[{"text":"ran inspect {}","type":"text"}]}}])",
       {"inspect {}"}},
      // Elements run in order.
      {R"([{"id":"b","method":"tools/call","params":{"name":"find_commands","arguments":{"limit":2}}},{"id":"a","method":"tools/call","params":{"name":"inspect"}}])",
       R"([{"id":"b","jsonrpc":"2.0","result":{"content":[{"text":"ran find_commands {\"limit\":2}","type":"text"}]}},{"id":"a","jsonrpc":"2.0","result":{"content":[{"text":"ran inspect {}","type":"text"}]}}])",
       {R"(find_commands {"limit":2})", "inspect {}"}},
  });
  // Too large a batch runs none of its elements.
  Counting tools;
  rpc::Server s(tools, info());
  std::string calls = "[";
  for (int i = 0; i < 101; ++i) calls += std::string(i ? "," : "") + R"({"id":1,"method":"tools/call","params":{"name":"inspect"}})";
  s.handle_line(calls + "]");
  // A single element handled before the size check would have fetched the list, so zero shows that
  // the count is judged first.
  EXPECT_EQ(tools.lists, 0);
  EXPECT_TRUE(tools.calls.empty());
}

TEST(RpcServer, SupportedVersionsNewestFirst) {
  const std::vector<std::string_view> expected = {"2026-07-28", "2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};
  EXPECT_EQ(rpc::supported(), expected);
}

// ---- reading ----

using zorl::control::testing::Pieces;

// Every message as "line:<text>" or "reply:<text>", then "end" or "failed:<sentence>".
std::vector<std::string> messages(server::Source& source, std::size_t limit) {
  rpc::MessageReader reader(source);
  std::vector<std::string> out;
  // The bound turns a reader that doesn't reach its end into a failed test instead of a hang. The
  // longest table below needs far fewer than 100 messages.
  for (int guard = 0; guard < 100; ++guard) {
    auto m = rpc::read_message(reader, limit);
    // An error is the last entry; reading does not go on after it, and messages already collected
    // stay in front of it.
    if (!m) {
      out.push_back("failed:" + m.error());
      return out;
    }
    switch (m->kind) {
      case rpc::Message::Kind::End: out.push_back("end"); return out;
      case rpc::Message::Kind::Line: out.push_back("line:" + m->text); break;
      case rpc::Message::Kind::Reply: out.push_back("reply:" + m->text); break;
    }
  }
  ADD_FAILURE() << "no end";
  return out;
}

// These two carry the "reply:" prefix because read_message itself answers such lines: it hands
// back finished JSON to send, and the line does not reach the server's line handling.
const std::string too_large = R"(reply:{"error":{"code":-32600,"message":"request too large"},"id":null,"jsonrpc":"2.0"})";
const std::string not_utf8 = R"(reply:{"error":{"code":-32700,"message":"parse error: input is not UTF-8"},"id":null,"jsonrpc":"2.0"})";

TEST(RpcReading, MessagesOfTheInput) {
  struct Case {
    std::vector<std::string> pieces;
    std::size_t limit;
    std::vector<std::string> out;
  };
  const std::string eio = "failed:couldn't read the input: " + std::string(std::strerror(EIO));
  // The limit counts the bytes before the line feed, so "abcd\n" fits a limit of 4 and "abcde\n"
  // doesn't. After an oversized or badly encoded line, reading goes on with the next one. The
  // piece with EINTR leaves no trace in the text, so "ab", "c" and "d" still join to "abcd". The
  // piece with EIO ends the input with an error, and the unfinished "par" before it is dropped.
  const Case cases[] = {
      {{}, 10, {"end"}},
      {{"a\nb"}, 10, {"line:a", "line:b", "end"}},  // a last line without a line feed
      {{"\n"}, 10, {"line:", "end"}},
      {{"x\r\n"}, 10, {"line:x\r", "end"}},  // the carriage return is trimmed later
      {{"ab", "\x01EINTR", "c", "d\ne\n"}, 10, {"line:abcd", "line:e", "end"}},
      {{"abcd\n"}, 4, {"line:abcd", "end"}},  // exactly the limit
      {{"abcd\nabcde\nok\n"}, 4, {"line:abcd", too_large, "line:ok", "end"}},
      {{"ab", "cd", "e", "fgh", "\nok"}, 4, {too_large, "line:ok", "end"}},  // counted across reads
      {{"abcdefgh"}, 4, {too_large, "end"}},                                   // oversized to the end
      {{"\xFF\xFE\xFF\xFF\xFF\n"}, 4, {too_large, "end"}},                     // the size is judged first
      {{"\xC3(\n{}\n"}, 10, {not_utf8, "line:{}", "end"}},
      {{"\xED\xA0\x80\n"}, 10, {not_utf8, "end"}},  // a surrogate
      {{"caf\xC3", "\xA9\n"}, 10, {"line:caf\xC3\xA9", "end"}},  // a character split across reads
      {{"ok\n", "par", "\x01EIO"}, 10, {"line:ok", eio}},
  };
  for (const auto& c : cases) {
    Pieces source(c.pieces);
    EXPECT_EQ(messages(source, c.limit), c.out) << ::testing::PrintToString(c.pieces);
  }
}

// A source of one endless-looking line of `size` bytes, then a short one; nothing is stored.
class LongLine : public server::Source {
 public:
  explicit LongLine(std::size_t size) : left_(size) {}
  ssize_t read_some(char* buf, std::size_t size) override {
    // While the long line lasts, the caller's buffer is filled as far as it goes, so the number of
    // reads depends on the reader's buffer size.
    if (left_ > 0) {
      const std::size_t n = std::min(size, left_);
      std::memset(buf, 'a', n);
      left_ -= n;
      return static_cast<ssize_t>(n);
    }
    // Zero is the end of input, as with read(2).
    if (tail_.empty()) return 0;
    const std::size_t n = std::min(size, tail_.size());
    std::memcpy(buf, tail_.data(), n);
    tail_.erase(0, n);
    return static_cast<ssize_t>(n);
  }

 private:
  std::size_t left_;
  // The first line feed ends the run of a's; the rest is a complete short message that must
  // survive the oversized one.
  std::string tail_ = "\n{\"id\":1}\n";
};

TEST(RpcReading, AnOversizedLineIsDrainedToItsLineFeed) {
  // 64 MiB, sixteen times the limit of 4,194,304 bytes. The expected list has a single error for
  // the whole line, then the short message, so the remaining bytes must be dropped and not taken
  // for further messages.
  LongLine source(std::size_t{64} << 20);
  EXPECT_EQ(messages(source, 4'194'304), (std::vector<std::string>{too_large, R"(line:{"id":1})", "end"}));
}

// ---- serving ----

// Writes at most `step` bytes a call, with an interruption before every other one.
struct Trickle : server::Sink {
  std::string out;
  std::size_t step = 3;
  int calls = 0;
  ssize_t write_some(const char* data, std::size_t size) override {
    // Odd calls write and even calls fail with EINTR, so the writer has to retry after an
    // interruption and go on from the byte where it stopped. The 37 bytes of a ping reply with its
    // line feed take 13 writes of up to 3 bytes, with 12 interruptions between them.
    if (++calls % 2 == 0) {
      errno = EINTR;
      return -1;
    }
    const std::size_t n = std::min(size, step);
    out.append(data, n);
    return static_cast<ssize_t>(n);
  }
};

TEST(RpcServe, GoesOnAfterBadInputAndWritesEveryReplyWhole) {
  Counting tools;
  rpc::Server s(tools, info());
  // Mixes good requests with a parse error, an interrupted read, an empty batch, a blank line, a
  // notification and bytes that aren't UTF-8. The last request has no line feed and must still be
  // answered when the input ends.
  Pieces input({"{\"id\":1,\"method\":\"ping\"}\n", "nonsense\n", "\x01EINTR", "[]\n\n", "{\"method\":\"ping\"}\n",
                "\xFF\n", "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"inspect\"}}"});
  Trickle output;
  // Reaching the end of the input is success, whatever errors were sent as replies on the way.
  ASSERT_TRUE(s.serve(input, output));
  // Five replies, each with a line feed; the blank line and the notification leave no empty lines
  // behind. "nonsense" fails at column 2 because its n could still have begun null.
  EXPECT_EQ(output.out,
            R"({"id":1,"jsonrpc":"2.0","result":{}})"
            "\n"
            R"j({"error":{"code":-32700,"message":"parse error: the text is not valid JSON (line 1, column 2)"},"id":null,"jsonrpc":"2.0"})j"
            "\n"
            R"({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})"
            "\n"
            R"({"error":{"code":-32700,"message":"parse error: input is not UTF-8"},"id":null,"jsonrpc":"2.0"})"
            "\n"
            R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"ran inspect {}","type":"text"}]}})"
            "\n");
  EXPECT_EQ(tools.calls, std::vector<std::string>{"inspect {}"});
}

TEST(RpcServe, ReadAndWriteFailuresEndServing) {
  Counting tools;
  rpc::Server s(tools, info());
  {
    Pieces input({"{\"id\":1,\"method\":\"ping\"}\n", "\x01EIO"});
    Trickle output;
    auto served = s.serve(input, output);
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error(), "couldn't read the input: " + std::string(std::strerror(EIO)));
    // The reply to the complete request was written before the read failed and is not lost.
    EXPECT_EQ(output.out, "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
  }
  {
    // Fails with an errno other than EINTR, so the write must not be retried; the error text has
    // to come from this errno.
    struct Refusing : server::Sink {
      ssize_t write_some(const char*, std::size_t) override {
        errno = ENOSPC;
        return -1;
      }
    } output;
    // Both requests arrive in one piece, so the second is already at hand when the first reply
    // fails. It is a tool call so that running it would leave a trace in `tools.calls`.
    Pieces input({"{\"id\":1,\"method\":\"ping\"}\n{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"inspect\"}}\n"});
    auto served = s.serve(input, output);
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error(), "couldn't write a reply: " + std::string(std::strerror(ENOSPC)));
    EXPECT_TRUE(tools.calls.empty());  // nothing is read after the failure
  }
}

// Owns both ends of a pipe and closes whatever is still open when it goes out of scope. A
// descriptor of -1 means closed, which lets a test close one end early without it being closed
// again later.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (::pipe(fds) != 0) ADD_FAILURE() << "no pipe";
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read >= 0) ::close(read);
    // Resetting matters because a closed descriptor's number can be reused; closing it a second
    // time could hit an unrelated file.
    read = -1;
  }
  void close_write() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

// A request of exactly `size` bytes: a ping padded inside a string.
std::string ping_of_size(int id, std::size_t size) {
  const std::string head = R"({"id":)" + std::to_string(id) + R"(,"method":"ping","params":{"pad":")";
  const std::string tail = R"("}})";
  // The padding is what is left after head and tail, so `size` must be at least their sum or the
  // unsigned subtraction wraps. With a one-digit id they take 41 and 3 bytes, so a size of
  // 4,194,304 gives 4,194,260 p's.
  return head + std::string(size - head.size() - tail.size(), 'p') + tail;
}

TEST(RpcServe, OverPipesAtTheSizeLimit) {
  Counting tools;
  rpc::Server s(tools, info());
  Pipe in, out;
  // The first request is exactly at the limit and is answered; the second is one byte over and
  // gets the error. The two small ones show that the stream is still in step afterwards, the last
  // of them without a line feed.
  const std::string input = ping_of_size(1, 4'194'304) + "\n" + ping_of_size(2, 4'194'305) + "\n" +
                            R"({"id":3,"method":"ping"})" "\n" R"({"id":4,"method":"ping"})";
  // The input is far larger than a pipe holds, so it has to be written while serve reads; writing
  // it all beforehand on this thread would block.
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = ::write(in.write, input.data() + done, input.size() - done);
      if (n <= 0) break;
      // A write to a pipe may take just part of the data, so the next one starts where this one
      // ended.
      done += static_cast<std::size_t>(n);
    }
    // Closing the writing end is what gives serve its end of input; without it serve would go on
    // waiting for more.
    in.close_write();
  });
  std::string output;
  // Drains the replies while serve runs, so that serve can't block on a full pipe. The string is
  // safe to read on the main thread after the join below.
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = ::read(out.read, buf, sizeof buf)) > 0;) output.append(buf, static_cast<std::size_t>(n));
  });
  const auto served = s.serve(in.read, out.write);
  // Must come before reader.join(): the reader's loop ends when the writing end is closed, so
  // joining first would wait forever.
  out.close_write();
  writer.join();
  reader.join();
  EXPECT_TRUE(served) << served.error();
  EXPECT_EQ(output, R"({"id":1,"jsonrpc":"2.0","result":{}})"
                    "\n" R"({"error":{"code":-32600,"message":"request too large"},"id":null,"jsonrpc":"2.0"})"
                    "\n" R"({"id":3,"jsonrpc":"2.0","result":{}})"
                    "\n" R"({"id":4,"jsonrpc":"2.0","result":{}})"
                    "\n");
}

TEST(RpcServe, OverPipesAClosedOutputOrAnUnreadableInputIsTheError) {
  // As the program does in this mode: a vanished reader is an error, not a signal.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  Counting tools;
  rpc::Server s(tools, info());
  {
    Pipe in, out;
    // Closed before serving starts, so the very first reply meets a pipe without a reader.
    out.close_read();
    const std::string line = "{\"id\":1,\"method\":\"ping\"}\n";
    // One short line fits in the pipe's buffer, so no second thread is needed here.
    ASSERT_EQ(::write(in.write, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    in.close_write();
    auto served = s.serve(in.read, out.write);
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error(), "couldn't write a reply: " + std::string(std::strerror(EPIPE)));
  }
  {
    Pipe in, out;
    auto served = s.serve(in.write, out.write);  // the writing end can't be read
    ASSERT_FALSE(served);
    // Just the start of the sentence is compared; the rest is the system's own text for the failed
    // read.
    EXPECT_TRUE(served.error().starts_with("couldn't read the input: ")) << served.error();
  }
  std::signal(SIGPIPE, previous);
}

// ---- argument checks ----

struct CheckCase {
  std::string schema;     // the tool's "inputSchema" as JSON text, or "absent"
  std::string arguments;  // JSON text
  std::string sentence;   // empty: the call may go ahead
};

// Wraps each schema in a list of one tool and asks for the check directly, without a server or a
// provider. The sentences in the tables start with the tool's name, "t" unless another is given.
void run_checks(const std::vector<CheckCase>& cases, std::string_view name = "t") {
  for (const auto& c : cases) {
    Value definition = Value::object();
    definition["name"] = std::string(name);
    // "absent" leaves the member out altogether, which differs from a schema that is present but
    // not an object, such as 7.
    if (c.schema != "absent") definition["inputSchema"] = parsed(c.schema);
    const Value tools = Value::array({definition});
    const auto got = rpc::check_arguments(tools, name, parsed(c.arguments));
    // No fault comes back as an empty optional, which value_or maps to the empty sentence of the
    // cases that may go ahead.
    EXPECT_EQ(got.value_or(""), c.sentence) << c.schema << " with " << c.arguments;
  }
}

TEST(RpcChecks, RequiredAndUnknownArguments) {
  const std::string what = R"({"type":"object","properties":{"what":{"type":"string"}}})";
  // A required argument that is null counts as missing. Unlisted arguments are refused even when
  // the schema says nothing about them; an empty object or the string "true" for
  // additionalProperties does not open it up. The known names are listed in byte order, so upper
  // case comes first: b, B and a are told as "B, a, b". A null in place of the arguments is
  // refused here, although in a tools/call request it stands for {}.
  run_checks({
      {R"({"properties":{"id":{"type":"string"}},"required":["id"]})", R"({"id":null})", "t: missing required argument `id`"},
      {R"({"properties":{"id":{"type":"string"}},"required":["id"]})", R"({})", "t: missing required argument `id`"},
      {R"({"properties":{"id":{"type":"string"}},"required":["id"]})", R"({"id":"x"})", ""},
      {R"({"properties":{"id":{}},"required":[1,"id"]})", R"({})", "t: missing required argument `id`"},  // non-strings skipped
      {R"({"properties":{},"required":"id"})", R"({})", ""},  // not an array: no condition
      {what, R"({"wat":1})", "t: unknown argument `wat`; its arguments are: what"},
      {what, R"({"what":"x"})", ""},
      {R"({"additionalProperties":false,"properties":{"b":{},"B":{},"a":{}}})", R"({"c":1})",
       "t: unknown argument `c`; its arguments are: B, a, b"},
      {R"({"properties":{},"additionalProperties":false})", R"({"c":1})", "t: unknown argument `c`; its arguments are: none"},
      {R"({"type":"object"})", R"({})", ""},
      {R"({"type":"object"})", R"({"x":1,"a":2})", "t: unknown argument `a`; its arguments are: none"},
      {"absent", R"({})", ""},
      {"absent", R"({"x":1})", "t: unknown argument `x`; its arguments are: none"},
      {"7", R"({"x":1})", "t: unknown argument `x`; its arguments are: none"},
      // Only the value true lets unlisted arguments through.
      {R"({"properties":{"a":{}},"additionalProperties":true})", R"({"z":1,"a":2})", ""},
      {R"({"properties":[],"additionalProperties":true})", R"({"z":1})", ""},
      {R"({"properties":{"a":{}},"additionalProperties":{}})", R"({"z":1})", "t: unknown argument `z`; its arguments are: a"},
      {R"({"properties":{"a":{}},"additionalProperties":"true"})", R"({"z":1})", "t: unknown argument `z`; its arguments are: a"},
      {what, R"({")" + std::string(100, 'k') + R"(":1})",
       "t: unknown argument `" + std::string(64, 'k') + "`; its arguments are: what"},
      // Arguments that aren't an object.
      {what, "[]", "t: arguments must be an object"},
      {what, R"("x")", "t: arguments must be an object"},
      {what, "3", "t: arguments must be an object"},
      {what, "true", "t: arguments must be an object"},
      {what, "null", "t: arguments must be an object"},
  });
}

TEST(RpcChecks, TypesAndAllowedValues) {
  const std::string limit = R"({"properties":{"limit":{"type":"integer"}}})";
  const std::string either = R"({"properties":{"v":{"type":["string","null"]}}})";
  const std::string what = R"({"properties":{"what":{"type":"string","enum":["ui","commands"]}}})";
  const std::string integer = "t: argument `limit` must be of type \"integer\"";
  // Null passes for an argument that isn't required, whatever its type or enum. Integers go by how
  // the number is written: 5.0 and 1e2 are refused. They run from -9223372036854775808 to
  // 18446744073709551615, and one step beyond either end is no longer an integer. A type that
  // isn't a string or an array sets no condition, nor does an unknown name, but an empty array of
  // types refuses the 1. Enum values compare by value, so 1.0 matches 1, yet 9007199254740992.0
  // does not match 9007199254740993.
  run_checks({
      {limit, R"({"limit":5})", ""},
      {limit, R"({"limit":-3})", ""},
      {limit, R"({"limit":null})", ""},
      {limit, R"({"limit":5.5})", integer},
      {limit, R"({"limit":5.0})", integer},
      {limit, R"({"limit":1e2})", integer},
      {limit, R"({"limit":"5"})", integer},
      {limit, R"({"limit":true})", integer},
      {limit, R"({"limit":18446744073709551615})", ""},
      {limit, R"({"limit":18446744073709551616})", integer},
      {limit, R"({"limit":-9223372036854775808})", ""},
      {limit, R"({"limit":-9223372036854775809})", integer},
      {either, R"({"v":"x"})", ""},
      {either, R"({"v":1})", R"(t: argument `v` must be of type ["string","null"])"},
      {R"({"properties":{"v":{"type":[]}}})", R"({"v":1})", "t: argument `v` must be of type []"},
      {R"({"properties":{"v":{"type":[1,{"b":1,"a":2}]}}})", R"({"v":1})",
       R"(t: argument `v` must be of type [1,{"a":2,"b":1}])"},
      {R"({"properties":{"v":{"type":[1,"number"]}}})", R"({"v":1.5})", ""},
      {R"({"properties":{"v":{"type":"thing"}}})", R"({"v":[1]})", ""},
      {R"({"properties":{"v":{"type":5}}})", R"({"v":[1]})", ""},
      {R"({"properties":{"v":true}})", R"({"v":[1]})", ""},
      {what, R"({"what":"ui"})", ""},
      {what, R"({"what":"design"})", R"(t: `what` must be one of ["ui","commands"])"},
      {what, R"({"what":null})", ""},
      {what, R"({"what":7})", "t: argument `what` must be of type \"string\""},  // type before the values
      {R"({"properties":{"v":{"enum":[]}}})", R"({"v":1})", "t: `v` must be one of []"},
      {R"({"properties":{"v":{"enum":"x"}}})", R"({"v":1})", ""},
      {R"({"properties":{"v":{"enum":[1]}}})", R"({"v":1.0})", ""},
      {R"({"properties":{"v":{"enum":[true]}}})", R"({"v":1})", "t: `v` must be one of [true]"},
      {R"({"properties":{"v":{"enum":[9007199254740993]}}})", R"({"v":9007199254740992.0})",
       "t: `v` must be one of [9007199254740993]"},
      {R"({"properties":{"v":{"enum":[{"a":1,"b":[2,{"c":3}]}]}}})", R"({"v":{"b":[2,{"c":3}],"a":1}})", ""},
      {R"({"properties":{"v":{"enum":[{"a":1,"b":2}]}}})", R"({"v":{"a":1}})", R"(t: `v` must be one of [{"a":1,"b":2}])"},
      {R"({"properties":{"v":{"enum":[[1,2]]}}})", R"({"v":[2,1]})", "t: `v` must be one of [[1,2]]"},
      // The first fault in name order, after the required ones.
      {R"({"properties":{"a":{"type":"string"},"b":{"type":"string"}}})", R"({"b":1,"a":2})",
       "t: argument `a` must be of type \"string\""},
      {R"({"properties":{"a":{"type":"string"},"b":{"type":"string"},"r":{}},"required":["r"]})", R"({"b":1,"a":2})",
       "t: missing required argument `r`"},
      {R"({"properties":{"a":{"type":"string"}}})", R"({"a":1,"B":2})", "t: unknown argument `B`; its arguments are: a"},
  });
}

TEST(RpcChecks, FindingTheTool) {
  // Holds entries the search must step over: a bare 5, a name that is a number and a tool with no
  // name. The two tools called "a" differ in their schema, so the answer for {"x":1} tells which
  // of them was used: the second would have accepted `x`.
  const Value tools = parsed(
      R"([5,{"name":7},{"name":"a","inputSchema":{"properties":{}}},{"name":"a","inputSchema":{"properties":{"x":{}}}},{"title":"b"}])");
  EXPECT_EQ(rpc::check_arguments(tools, "a", parsed(R"({"x":1})")).value_or(""),
            "a: unknown argument `x`; its arguments are: none");  // the first of that name
  EXPECT_EQ(rpc::check_arguments(tools, "b", parsed("{}")).value_or(""), "unknown tool `b`");
  // The text "7" must not match the number 7 given as a name.
  EXPECT_EQ(rpc::check_arguments(tools, "7", parsed("{}")).value_or(""), "unknown tool `7`");
  // A list that isn't an array holds no tools, so the answer is the same as for a name not found.
  EXPECT_EQ(rpc::check_arguments(parsed("{}"), "a", parsed("{}")).value_or(""), "unknown tool `a`");
  // An unknown tool is told before arguments that aren't an object.
  EXPECT_EQ(rpc::check_arguments(tools, "c", parsed("[]")).value_or(""), "unknown tool `c`");
  EXPECT_EQ(rpc::check_arguments(tools, std::string(80, 'x'), parsed("{}")).value_or(""),
            "unknown tool `" + std::string(64, 'x') + "`");
  // Names are cut by characters, not bytes.
  std::string accents;
  for (int i = 0; i < 80; ++i) accents += "\xC3\xA9";
  // Each of these characters takes two bytes in UTF-8, so the first 64 characters are 128 bytes. A
  // cut at 64 bytes would keep just 32 of them.
  EXPECT_EQ(rpc::check_arguments(tools, accents, parsed("{}")).value_or(""), "unknown tool `" + accents.substr(0, 128) + "`");
  run_checks({{R"({"properties":{"a":{}}})", R"({"b":1})", "tool \xC3\xA9: unknown argument `b`; its arguments are: a"}},
             "tool \xC3\xA9");
}

TEST(RpcChecks, TypeNames) {
  struct Case {
    std::string type;
    std::string value;
    bool matches;
  };
  // An unknown type name matches whatever it is given: "Integer" accepts 2.5 because names are
  // compared by case, and the empty name accepts null. Null does not match "integer" here, so the
  // leniency towards null arguments belongs to check_arguments and not to this function.
  const Case cases[] = {
      {"null", "null", true},         {"null", "0", false},          {"boolean", "false", true},
      {"boolean", "0", false},        {"string", R"("")", true},     {"string", "[]", false},
      {"number", "2", true},          {"number", "-2.5e3", true},    {"number", "true", false},
      {"number", R"("2")", false},    {"integer", "2", true},        {"integer", "-0", true},
      {"integer", "2.0", false},      {"integer", "2e0", false},     {"integer", "1E3", false},
      {"integer", "-9223372036854775808", true}, {"integer", "18446744073709551615", true},
      {"integer", "18446744073709551616", false}, {"integer", "null", false},
      {"array", "[]", true},          {"array", "{}", false},        {"object", "{}", true},
      {"object", "[]", false},        {"Integer", "2.5", true},      {"", "null", true},
  };
  for (const auto& c : cases) EXPECT_EQ(rpc::type_matches(c.type, parsed(c.value)), c.matches) << c.type << " " << c.value;
}

TEST(RpcChecks, JsonEquality) {
  struct Case {
    std::string a, b;
    bool same;
  };
  // Numbers are equal by value across their written forms, but without rounding or wrapping. -1
  // and 18446744073709551615 share the same 64 bits and must still differ, and 9007199254740993
  // would become 9007199254740992 if it were converted to a double. The order of keys doesn't
  // matter, the order of array elements does.
  const Case cases[] = {
      {"1", "1.0", true},
      {"-1", "18446744073709551615", false},
      {"18446744073709551615", "18446744073709551615", true},
      {"9007199254740993", "9007199254740992.0", false},
      {"0.5", "0.5", true},
      {"true", "1", false},
      {"null", "false", false},
      {R"({"a":1,"b":[1,{"c":null}]})", R"({"b":[1,{"c":null}],"a":1.0})", true},
      {R"({"a":1})", R"({"a":1,"b":1})", false},
      {R"({"a":1,"b":1})", R"({"a":1,"c":1})", false},
      {"[1,2]", "[2,1]", false},
      {R"("x")", R"("x")", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rpc::same_json(parsed(c.a), parsed(c.b)), c.same) << c.a << " vs " << c.b;
    // Asked the other way round as well, because a comparison that walks the members of one side
    // could miss an extra member on the other, as with {"a":1} and {"a":1,"b":1}.
    EXPECT_EQ(rpc::same_json(parsed(c.b), parsed(c.a)), c.same) << c.b << " vs " << c.a;
  }
}

// ---- builders ----

TEST(RpcBuilders, DefinitionsAndResults) {
  // The last argument of rpc::tool sets three hints together: true gives destructive, not
  // idempotent and not read-only, and false turns all three round. The title appears both at the
  // top and among the annotations.
  EXPECT_EQ(protocol::write(rpc::tool("call_command", "Run a command", "Runs.",
                                      rpc::object(rpc::props({{"id", prop("string", "The id")}}), {"id"}), true)
                                .get()),
            R"({"annotations":{"destructiveHint":true,"idempotentHint":false,"openWorldHint":false,"readOnlyHint":false,"title":"Run a command"},)"
            R"("description":"Runs.","inputSchema":{"additionalProperties":false,"properties":{"id":{"description":"The id","type":"string"}},"required":["id"],"type":"object"},)"
            R"("name":"call_command","title":"Run a command"})");
  // With nothing required the schema has no "required" member at all, and an empty description is
  // still written.
  EXPECT_EQ(protocol::write(rpc::tool("screenshot", "Screenshot", "", rpc::object(rpc::props({}), {}), false).get()),
            R"({"annotations":{"destructiveHint":false,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":true,"title":"Screenshot"},)"
            R"("description":"","inputSchema":{"additionalProperties":false,"properties":{},"type":"object"},"name":"screenshot","title":"Screenshot"})");
  // isError is left out on success instead of being written as false.
  EXPECT_EQ(protocol::write(rpc::text_result("fine", false).get()), R"({"content":[{"text":"fine","type":"text"}]})");
  EXPECT_EQ(protocol::write(rpc::text_result("bad", true).get()), R"({"content":[{"text":"bad","type":"text"}],"isError":true})");
  // The data is passed through as given, so the caller encodes it first. The image comes before
  // its caption in the content.
  EXPECT_EQ(protocol::write(rpc::image_result("iVBO", "image/png", "The window").get()),
            R"({"content":[{"data":"iVBO","mimeType":"image/png","type":"image"},{"text":"The window","type":"text"}]})");
}

TEST(RpcBuilders, Base64) {
  struct Case {
    std::string in, out;
  };
  // RFC 4648's test vectors, then every sextet value and both paddings.
  static const char sextets[] = "\x00\x10\x83\x10\x51\x87\x20\x92\x8B\x30\xD3\x8F\x41\x14\x93\x51\x55\x97\x61\x96\x9B\x71\xD7\x9F"
       "\x82\x18\xA3\x92\x59\xA7\xA2\x9A\xAB\xB2\xDB\xAF\xC3\x1C\xB3\xD3\x5D\xB7\xE3\x9E\xBB\xF3\xDF\xBF";
  // Inputs with zero bytes need an explicit length, since building a string from a plain literal
  // stops at the first zero. For the long table the length is its size less the terminating zero
  // that the compiler adds.
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\x00\x00", 3), "AAAA"},
      {"\xFB\xFF", "+/8="},
      {"\xFF\xFF\xFF", "////"},
      {std::string(sextets, sizeof sextets - 1), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"},
  };
  for (const auto& c : cases) {
    // Goes through the iterators of the string, so zero bytes inside the input are kept.
    const std::vector<std::uint8_t> bytes(c.in.begin(), c.in.end());
    EXPECT_EQ(rpc::base64(bytes), c.out) << c.in;
  }
  for (std::size_t n = 0; n < 10; ++n) {
    const std::vector<std::uint8_t> bytes(n, 0x41);
    // Every started group of three bytes gives four characters, padding included. For n = 4 that
    // is 4 * (6 / 3) = 8, and for n = 0 the integer division 2 / 3 gives 0.
    EXPECT_EQ(rpc::base64(bytes).size(), 4 * ((n + 2) / 3)) << n;
  }
}

}  // namespace

}  // namespace rpc_test
