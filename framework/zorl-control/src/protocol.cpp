/*
 * Defines the text form of the control protocol: how values are written, how replies are shaped
 * and how a request line is taken apart. write turns a JSON value into text with sorted keys, so
 * equal values give equal text. parse_request goes the other way and returns either the parts of a
 * request or the sentence that explains why there are none. Names and bytes from the other side
 * pass through short_name or repair_line, which replace malformed UTF-8.
 */
#include "zorl/control/protocol.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "zorl/control/io.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::control {

IoError system_error(int err) {
  Kind kind = Kind::Other;
  switch (err) {
    // A socket with a time limit reports its expiry as EAGAIN, hence TimedOut. EWOULDBLOCK gets
    // its own label only where its number differs, since a duplicate case label doesn't compile.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ETIMEDOUT: kind = Kind::TimedOut; break;
    case EADDRINUSE: kind = Kind::AddressInUse; break;
    case EACCES:
    case EPERM: kind = Kind::PermissionDenied; break;
    case EINVAL: kind = Kind::InvalidInput; break;
    default: break;
  }
  return IoError{kind, std::strerror(err)};
}

}  // namespace zorl::control

namespace zorl::control::protocol {

namespace json = zorl::core::json;

namespace {

// Explicit stack of containers so a deeply nested value cannot exhaust the thread's stack.
struct Frame {
  // Points into the value being written, as do keys and items, so that value must not change until
  // write returns.
  const Value* value;
  std::vector<const std::string*> keys;  // sorted, objects only
  // Index of the next child to write; equal to items.size() when the container is done.
  std::size_t next = 0;
  std::vector<const Value*> items;
};

void write_scalar(json::Writer& w, const Value& v) {
  switch (v.type()) {
    case Value::value_t::null: w.null(); break;
    case Value::value_t::boolean: w.boolean(v.get<bool>()); break;
    case Value::value_t::number_integer: w.integer(v.get<std::int64_t>()); break;
    case Value::value_t::number_unsigned: w.unsigned_integer(v.get<std::uint64_t>()); break;
    case Value::value_t::number_float: w.number(v.get<double>()); break;
    case Value::value_t::string: w.string(v.get_ref<const std::string&>()); break;
    default: w.null(); break;  // binary and discarded values never come from our parser
  }
}

// Writes the opening bracket and lines up the children. Keys and items are sorted through one list
// of indexes so that they stay paired: keys b, a with items 1, 2 give the order 1, 0, and so a, b
// with 2, 1.
Frame open(json::Writer& w, const Value& v) {
  Frame f{&v, {}, 0, {}};
  if (v.is_object()) {
    w.begin_object();
    for (auto it = v.begin(); it != v.end(); ++it) {
      f.keys.push_back(&it.key());
      f.items.push_back(&it.value());
    }
    std::vector<std::size_t> order(f.keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // std::string's < compares as unsigned bytes (char_traits<char>::lt), ascending byte order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return *f.keys[a] < *f.keys[b]; });
    std::vector<const std::string*> keys;
    std::vector<const Value*> items;
    for (std::size_t i : order) {
      keys.push_back(f.keys[i]);
      items.push_back(f.items[i]);
    }
    f.keys = std::move(keys);
    f.items = std::move(items);
  } else {
    w.begin_array();
    for (const auto& item : v) f.items.push_back(&item);
  }
  return f;
}

}  // namespace

// Walks the value depth first. For [1,{"a":2}] the array's frame writes 1 and pushes the object's
// frame; that one writes its key and 2, closes and is popped, and the array's frame then closes.
std::string write(const Value& value, json::Layout layout) {
  std::string out;
  json::Writer w(out, layout, json::NonFinite::Null);
  if (!value.is_structured()) {
    write_scalar(w, value);
    return out;
  }
  std::vector<Frame> stack;
  stack.push_back(open(w, value));
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.items.size()) {
      if (f.value->is_object()) {
        w.end_object();
      } else {
        w.end_array();
      }
      stack.pop_back();
      continue;
    }
    // Advanced before a child is pushed, because the push may move the frames and leave f
    // dangling. The parent then resumes at the following child.
    const std::size_t i = f.next++;
    if (f.value->is_object()) w.key(*f.keys[i]);
    const Value& item = *f.items[i];
    if (item.is_structured()) {
      stack.push_back(open(w, item));  // invalidates f
    } else {
      write_scalar(w, item);
    }
  }
  return out;
}

Value ok(Value result) {
  Value v = Value::object();
  v["ok"] = true;
  v["result"] = std::move(result);
  return v;
}

Value error(std::string message) {
  Value v = Value::object();
  v["ok"] = false;
  v["error"] = std::move(message);
  return v;
}

// An error whose extra "not_run" member says that nothing was started; Agent::ask puts "Not run: "
// in front of its text.
Value not_run(std::string message) {
  Value v = error(std::move(message));
  v["not_run"] = true;
  return v;
}

Value reply(Outcome result) {
  if (auto* value = std::get_if<Value>(&result)) return ok(std::move(*value));
  return error(std::move(std::get<std::string>(result)));
}

Value reply_of(Answer result) {
  if (result) return ok(std::move(result->get()));
  return error(std::move(result.error()));
}

void set_id(Value& reply, const Value& id) {
  if (reply.is_object()) reply["id"] = id;
}

// Malformed bytes are replaced before the cut, so the limit applies to the text that is really
// echoed.
std::string short_name(std::string_view name) {
  const std::string text = core::utf8::valid(name) ? std::string(name) : core::utf8::lossy(name);
  return std::string(core::utf8::truncate(text, echo_limit));
}

std::string timeout_sentence(std::string_view method, long long seconds) {
  return fmt::format("timeout: the app didn't answer {} within {} s", short_name(method), seconds);
}

std::string no_token_sentence(long long millis) {
  // Whole seconds are shown as seconds and the rest in milliseconds: 5000 gives "5 s", 1500 gives
  // "1500 ms".
  const std::string wait = millis % 1000 == 0 ? fmt::format("{} s", millis / 1000) : fmt::format("{} ms", millis);
  return fmt::format("no token in time: send the control token as \"token\" in a first request that ends within {} of "
                     "connecting",
                     wait);
}

std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::string repair_line(std::string_view bytes) {
  if (core::utf8::valid(bytes)) return std::string(trim(bytes));
  // The copy is made within this one expression, while the repaired text that trim's view points
  // into still exists.
  return std::string(trim(core::utf8::lossy(bytes)));
}

// Only bad JSON and a non-object are refused here. A missing method, or one that isn't a string,
// leaves r.method at its default for the caller to deal with.
std::variant<RequestLine, Unreadable> parse_request(std::string_view line) {
  auto parsed = json::parse(line, json::Duplicates::KeepLast);
  if (!parsed) return Unreadable{std::string(sentence::bad_json) + parsed.error().message};
  Value& v = *parsed;
  if (!v.is_object()) return Unreadable{std::string(sentence::not_object)};
  RequestLine r;
  if (auto it = v.find("id"); it != v.end()) r.id = Json(std::move(*it));
  if (auto it = v.find("method"); it != v.end() && it->is_string()) r.method = it->get<std::string>();
  if (auto it = v.find("params"); it != v.end()) {
    r.params = Json(std::move(*it));
  } else {
    // Missing params become an empty object, but an explicit null stays null.
    r.params = Json::object();
  }
  return r;
}

}  // namespace zorl::control::protocol
