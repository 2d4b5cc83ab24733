// Fuzz target of the MCP server's input: the bytes as lines handed to the server one by
// one, and the same bytes served as a stream under a small size limit, with a provider
// whose list is a fixed catalogue. A crash, hang or sanitizer report is a finding, and so
// is a reply that is not JSON or not of the JSON-RPC shape, a stream line not answered in
// whole lines, or a tool run whose arguments the check should have refused.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "check.hpp"
#include "zorl/control/rpc.hpp"
#include "zorl/core/utf8.hpp"

namespace rpc = zorl::control::rpc;
namespace server = zorl::control::server;
using rpc::Json;
using rpc::Value;

namespace {

Json prop(std::string_view type) {
  Value v = Value::object();
  v["type"] = std::string(type);
  v["description"] = "d";
  return v;
}

Json catalogue() {
  Json what = prop("string");
  what.get()["enum"] = Value::array({"ui", "commands", 1, nullptr});
  Json either = Value::object();
  either.get()["type"] = Value::array({"integer", "null"});
  Value tools = Value::array();
  tools.push_back(rpc::tool("inspect", "Inspect", "Read.", rpc::object(rpc::props({{"what", what}, {"params", prop("object")}}), {}), false).get());
  tools.push_back(rpc::tool("call_command", "Run", "Run.",
                            rpc::object(rpc::props({{"id", prop("string")}, {"params", prop("object")}, {"n", either}}), {"id"}), true)
                      .get());
  tools.push_back(rpc::tool("screenshot", "Screenshot", "Look.", rpc::object(rpc::props({}), {}), false).get());
  Value open = Value::object();
  open["name"] = "open";
  open["inputSchema"] = Value::parse(R"({"type":"object","additionalProperties":true,"properties":{"x":{"type":"number"}}})");
  tools.push_back(std::move(open));
  return tools;
}

struct Fixed final : rpc::Tools {
  Json listed = catalogue();
  int calls = 0;
  Json list() override { return listed; }
  Json call(std::string_view name, const Value& arguments) override {
    ++calls;
    check(!rpc::check_arguments(listed.get(), name, arguments));
    check(arguments.is_object());
    return rpc::text_result(name, calls % 3 == 0);
  }
  std::string instructions() override { return "Use the tools."; }
};

bool reply_shape(const Value& r) {
  if (!r.is_object() || r.value("jsonrpc", "") != "2.0" || !r.contains("id")) return false;
  if (r.contains("result")) return !r.contains("error") && r["result"].is_object();
  if (!r.contains("error")) return false;
  const Value& e = r["error"];
  return e.is_object() && e.contains("code") && e["code"].is_number_integer() && e["code"].get<std::int64_t>() < 0 &&
         e.contains("message") && e["message"].is_string();
}

void check_reply(std::string_view text) {
  check(zorl::core::utf8::valid(text));
  check(text.find('\n') == std::string_view::npos);
  Value v;
  try {
    v = Value::parse(text);
  } catch (const nlohmann::json::exception&) {
    check(false);
  }
  if (v.is_array()) {
    check(!v.empty() && v.size() <= 100);
    for (const auto& r : v) check(reply_shape(r));
  } else {
    check(reply_shape(v));
  }
}

struct Bytes : server::Source {
  std::string_view rest;
  std::size_t step;
  ssize_t read_some(char* buf, std::size_t size) override {
    const std::size_t n = std::min({size, step, rest.size()});
    std::memcpy(buf, rest.data(), n);
    rest.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }
};

struct Collect : server::Sink {
  std::string out;
  ssize_t write_some(const char* data, std::size_t size) override {
    out.append(data, size);
    return static_cast<ssize_t>(size);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Fixed tools;
  rpc::Server s(tools, {"app", "App", "1.0"});
  for (std::size_t at = 0; at <= input.size();) {
    const std::size_t lf = std::min(input.find('\n', at), input.size());
    if (auto reply = s.handle_line(input.substr(at, lf - at))) check_reply(*reply);
    at = lf + 1;
  }
  // The stream: the limit and the read sizes from the first byte.
  if (size == 0) return 0;
  Bytes source;
  source.rest = input.substr(1);
  source.step = 1 + std::size_t{data[0] & 7u} * 97;
  Collect sink;
  rpc::Server limited(tools, {"app", "App", "1.0", 16 + static_cast<std::size_t>(data[0]) * 8});
  check(limited.serve(source, sink).has_value());
  check(sink.out.empty() || sink.out.back() == '\n');
  for (std::size_t at = 0; at < sink.out.size();) {
    const std::size_t lf = sink.out.find('\n', at);
    check_reply(std::string_view(sink.out).substr(at, lf - at));
    at = lf + 1;
  }
  return 0;
}
