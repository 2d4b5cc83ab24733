// The MCP server's reading, message handling and loop. Every reply is built from the
// request alone and the provider's answers; nothing is remembered between messages.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "zorl/control/rpc.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::control::rpc {

namespace {
namespace serving {

namespace json = zorl::core::json;

constexpr std::string_view per_request_version = "2026-07-28";
// The per-request version has to stay first, because agreeable skips the first entry when it
// searches.
constexpr std::array<std::string_view, 5> versions = {"2026-07-28", "2025-11-25", "2025-06-18", "2025-03-26",
                                                      "2024-11-05"};
constexpr std::string_view version_key = "io.modelcontextprotocol/protocolVersion";
constexpr std::string_view server_info_key = "io.modelcontextprotocol/serverInfo";
constexpr std::size_t batch_limit = 100;

// The four codes from here on are the ones JSON-RPC 2.0 defines; unsupported_version lies in the
// range it leaves to servers.
constexpr long long parse_error = -32700;
constexpr long long invalid_request = -32600;
constexpr long long method_not_found = -32601;
constexpr long long invalid_params = -32602;
constexpr long long unsupported_version = -32022;

// A version "initialize" may agree on (all but the per-request one).
bool agreeable(std::string_view v) {
  return std::find(versions.begin() + 1, versions.end(), v) != versions.end();
}

Value version_list() {
  Value list = Value::array();
  for (auto v : versions) list.push_back(std::string(v));
  return list;
}

// Unicode's White_Space property.
bool unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Valid UTF-8 text without white space at either end.
std::string_view trim_unicode(std::string_view text) {
  // next moves pos past one whole character, so a space of several bytes is removed in one piece.
  while (!text.empty()) {
    std::size_t pos = 0;
    if (!unicode_space(core::utf8::next(text, pos))) break;
    text.remove_prefix(pos);
  }
  while (!text.empty()) {
    // Steps back over continuation bytes to the start of the last character. In "a" followed by
    // U+3000 (bytes E3 80 80), start goes from 3 to 1, and the three bytes are removed together.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t pos = start;
    if (!unicode_space(core::utf8::next(text, pos))) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

std::string reply_text(const Json& reply) { return protocol::write(reply.get()); }

Value success(const Value& id, Value result) {
  Value v = Value::object();
  v["id"] = id;
  v["jsonrpc"] = "2.0";
  v["result"] = std::move(result);
  return v;
}

// Bytes from a descriptor, as the system reports them.
struct FdSource final : server::Source {
  // Borrowed: nothing here closes the descriptor, and the same goes for FdSink.
  int fd;
  explicit FdSource(int f) : fd(f) {}
  ssize_t read_some(char* buf, std::size_t size) override { return ::read(fd, buf, size); }
};

struct FdSink final : server::Sink {
  int fd;
  explicit FdSink(int f) : fd(f) {}
  ssize_t write_some(const char* data, std::size_t size) override { return ::write(fd, data, size); }
};

}  // namespace serving
}  // namespace

std::vector<std::string_view> supported() { return {serving::versions.begin(), serving::versions.end()}; }

// A null id is for messages whose own id couldn't be read, such as text that doesn't parse.
Json error(const Value& id, long long code, std::string_view message) {
  Value e = Value::object();
  e["code"] = code;
  e["message"] = std::string(message);
  Value v = Value::object();
  v["error"] = std::move(e);
  v["id"] = id;
  v["jsonrpc"] = "2.0";
  return v;
}

// Returns a line to handle, a ready-made error reply, or a default Message when the input has
// ended. Only a failed read is an error. An over-long line is read through to its newline and
// answered, so the next message starts at the right byte; read_line gives up on the stream
// instead.
std::expected<Message, std::string> read_message(MessageReader& r, std::size_t limit) {
  std::string line;
  bool any = false;
  bool over = false;
  auto finish = [&]() -> Message {
    // Tested first, because an over-long line's text has already been dropped and there is nothing
    // left to check as UTF-8.
    if (over) return {Message::Kind::Reply, serving::reply_text(error(nullptr, serving::invalid_request, "request too large"))};
    if (!core::utf8::valid(line)) {
      return {Message::Kind::Reply, serving::reply_text(error(nullptr, serving::parse_error, "parse error: input is not UTF-8"))};
    }
    return {Message::Kind::Line, std::move(line)};
  };
  for (;;) {
    if (r.begin_ == r.end_) {
      const ssize_t n = r.source_.read_some(r.buf_.data(), r.buf_.size());
      if (n < 0) {
        // Saved at once, since a later library call may change errno.
        const int err = errno;
        if (err == EINTR) continue;
        return std::unexpected("couldn't read the input: " + system_error(err).message);
      }
      if (n == 0) {
        if (!any) return Message{};
        return finish();
      }
      r.begin_ = 0;
      r.end_ = static_cast<std::size_t>(n);
    }
    any = true;
    const char* start = r.buf_.data() + r.begin_;
    const std::size_t avail = r.end_ - r.begin_;
    const void* lf = std::memchr(start, '\n', avail);
    const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : avail;
    if (!over) {
      // The check comes before the append, so the kept text stays within the limit: with a limit
      // of 10, 6 bytes held and 5 more to take, the line is over.
      if (line.size() + take > limit) {
        // From here on the line's bytes are only counted past, never kept.
        over = true;
        // The swap gives the memory back, where clear() would keep the capacity.
        std::string().swap(line);
      } else {
        line.append(start, take);
      }
    }
    if (lf) {
      r.begin_ += take + 1;
      return finish();
    }
    r.begin_ = r.end_;
  }
}

Server::Server(Tools& tools, ServerInfo info) : tools_(tools), info_(std::move(info)) {}

Json Server::server_info() const {
  Value v = Value::object();
  v["name"] = info_.name;
  v["title"] = info_.title;
  v["version"] = info_.version;
  return v;
}

// Nothing returned means nothing is to be sent: a blank line, a notification, or a reply from the
// client.
std::optional<std::string> Server::handle_line(std::string_view line) {
  using namespace serving;
  // Has to come before trim_unicode, which decodes characters and relies on valid UTF-8.
  if (!core::utf8::valid(line)) return reply_text(error(nullptr, parse_error, "parse error: input is not UTF-8"));
  const std::string_view text = trim_unicode(line);
  if (text.empty()) return std::nullopt;
  auto parsed = json::parse(text, json::Duplicates::KeepLast);
  if (!parsed) return reply_text(error(nullptr, parse_error, "parse error: " + parsed.error().message));
  const Value& message = *parsed;
  if (!message.is_array()) {
    auto reply = handle(message);
    if (!reply) return std::nullopt;
    return reply_text(*reply);
  }
  if (message.empty()) return reply_text(error(nullptr, invalid_request, "empty batch"));
  if (message.size() > batch_limit) return reply_text(error(nullptr, invalid_request, "batch too large"));
  Value replies = Value::array();
  // Elements are handled in order, and those without a reply leave no gap. A batch of a ping with
  // an id, a notification and the number 5 gives two replies: the ping's result and an error with
  // a null id.
  for (const auto& element : message) {
    if (auto reply = handle(element)) replies.push_back(std::move(reply->get()));
  }
  // JSON-RPC wants no answer at all to a batch of notifications, not an empty array.
  if (replies.empty()) return std::nullopt;
  return protocol::write(replies);
}

// The order of the checks decides the answer: shape first, then method, then id, then protocol
// version. A notification therefore gets no reply even if it names an unknown method or version.
std::optional<Json> Server::handle(const Value& message) {
  using namespace serving;
  if (!message.is_object()) return error(nullptr, invalid_request, "message must be an object");
  const auto id_member = message.find("id");
  const bool has_id = id_member != message.end();
  const Value id = has_id ? *id_member : Value(nullptr);
  const auto method_member = message.find("method");
  if (method_member == message.end() || !method_member->is_string()) {
    if (message.contains("result") || message.contains("error")) return std::nullopt;  // a reply from the client
    return error(id, invalid_request, "missing `method`");
  }
  if (!has_id) return std::nullopt;  // a notification: nothing runs
  const std::string& method = method_member->get_ref<const std::string&>();
  // Static so that params can refer to it. It is null, so the is_object checks below treat missing
  // params like params of the wrong type.
  static const Value no_params;
  const auto params_member = message.find("params");
  const Value& params = params_member == message.end() ? no_params : *params_member;

  bool per_request = false;
  if (params.is_object()) {
    auto meta = params.find("_meta");
    if (meta != params.end() && meta->is_object()) {
      auto asked = meta->find(version_key);
      if (asked != meta->end()) {
        // The version in "_meta" has three outcomes: "2026-07-28" turns on the per-request form,
        // one of the older listed versions passes without it, and anything else is refused with
        // the supported list. One that isn't a string is reported as an empty "requested".
        const bool named = asked->is_string();
        const std::string_view v = named ? std::string_view(asked->get_ref<const std::string&>()) : std::string_view();
        if (named && v == per_request_version) {
          per_request = true;
        } else if (!named || !agreeable(v)) {
          Value e = error(id, unsupported_version, "Unsupported protocol version").get();
          Value data = Value::object();
          data["requested"] = std::string(v);
          data["supported"] = version_list();
          e["error"]["data"] = std::move(data);
          return e;
        }
      }
    }
  }

  Value result = Value::object();
  if (method == "ping") {
    // the empty object
  } else if (method == "initialize") {
    // Asking for an unknown version is not an error here: the answer names default_version, and
    // the client decides whether to go on. The per-request version gets the same answer, since
    // agreeable leaves it out.
    std::string version(default_version);
    if (params.is_object()) {
      auto asked = params.find("protocolVersion");
      if (asked != params.end() && asked->is_string() && agreeable(asked->get_ref<const std::string&>())) {
        version = asked->get<std::string>();
      }
    }
    result["protocolVersion"] = version;
    result["capabilities"] = Value::parse(R"({"tools":{"listChanged":false}})");
    result["serverInfo"] = std::move(server_info().get());
    result["instructions"] = tools_.instructions();
  } else if (method == "server/discover") {
    result["resultType"] = "complete";
    result["supportedVersions"] = version_list();
    result["capabilities"] = Value::parse(R"({"tools":{}})");
    result["instructions"] = tools_.instructions();
    result["_meta"] = Value::object();
    result["_meta"][server_info_key] = std::move(server_info().get());
    result["ttlMs"] = 0;
    result["cacheScope"] = "private";
  } else if (method == "tools/list") {
    result["tools"] = std::move(tools_.list().get());
    // The caching members go only to clients that asked in the per-request form.
    if (per_request) {
      result["ttlMs"] = 0;
      result["cacheScope"] = "private";
    }
  } else if (method == "tools/call") {
    const Value* name = nullptr;
    if (params.is_object()) {
      auto n = params.find("name");
      if (n != params.end() && n->is_string()) name = &*n;
    }
    // Past this line params is known to be an object, since a name was found in it; the lookup of
    // "arguments" below relies on that.
    if (!name) return error(id, invalid_params, "missing tool `name`");
    const std::string& tool_name = name->get_ref<const std::string&>();
    Value arguments = Value::object();
    // Null counts as no arguments and leaves the empty object. Other types are passed on for
    // check_arguments to judge.
    if (auto a = params.find("arguments"); a != params.end() && !a->is_null()) arguments = *a;
    const Json tools = tools_.list();
    auto why = check_arguments(tools.get(), tool_name, arguments);
    // An unknown tool is the one case answered with a JSON-RPC error. If the tool exists and only
    // its arguments are wrong, the call goes on to the result below.
    if (why && !find_tool(tools.get(), tool_name)) return error(id, invalid_params, *why);
    // Arguments the schema refuses are the tool's failure, told to the model as a result;
    // clients turn a JSON-RPC error into an exception the model never sees.
    result = why ? text_result(*why, true).get() : std::move(tools_.call(tool_name, arguments).get());
    // The members added further down need an object, and indexing an array or a string by key
    // would throw.
    if (!result.is_object()) result = text_result("the tool gave no result", true).get();
  } else {
    return error(id, method_not_found, fmt::format("method `{}` not found", protocol::short_name(method)));
  }

  // server/discover is left out because it has already set these members itself. For the other
  // methods a "_meta" already in the result is replaced.
  if (per_request && method != "server/discover") {
    result["resultType"] = "complete";
    result["_meta"] = Value::object();
    result["_meta"][server_info_key] = std::move(server_info().get());
  }
  return success(id, std::move(result));
}

// Wraps the two descriptors and runs the loop below on them; closing them stays with the caller.
std::expected<void, std::string> Server::serve(int input_fd, int output_fd) {
  serving::FdSource input(input_fd);
  serving::FdSink output(output_fd);
  return serve(input, output);
}

// Handles one message at a time and writes its reply before reading the next, so replies leave in
// the order the messages came. The end of the input is a normal return; a failed read or write
// ends the loop with its text.
std::expected<void, std::string> Server::serve(server::Source& input, server::Sink& output) {
  // Made once, outside the loop, because it may hold the start of the next message after a read.
  MessageReader reader(input);
  auto send = [&](std::string text) -> std::expected<void, std::string> {
    text += '\n';
    auto sent = server::send_bytes(output, text);
    if (!sent) return std::unexpected("couldn't write a reply: " + sent.error().message);
    return {};
  };
  for (;;) {
    auto message = read_message(reader, info_.max_message_bytes);
    if (!message) return std::unexpected(std::move(message.error()));
    std::optional<std::string> reply;
    switch (message->kind) {
      case Message::Kind::End: return {};
      // An over-long line or one that isn't UTF-8 is answered without being handled, and the loop
      // goes on.
      case Message::Kind::Reply: reply = std::move(message->text); break;
      case Message::Kind::Line: reply = handle_line(message->text); break;
    }
    if (reply) {
      if (auto sent = send(std::move(*reply)); !sent) return sent;
    }
  }
}

}  // namespace zorl::control::rpc
