// The records of the control channel: the one compact writer every line goes through, the
// reply builders, the id echo and the sentences the server writes on its own. Values that
// are held rather than passed by reference sit in `Json` boxes, so the JSON library stays
// out of the files that include this header.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "zorl/commands/registry.hpp"
#include "zorl/core/json.hpp"

namespace zorl::control::protocol {

using Value = zorl::core::json::Value;
// An owned JSON value (null when made empty).
using Json = zorl::commands::registry::Json;

// JSON with the members of every object, at every level, in ascending byte order of their
// names; integers and floats keep their kinds (2 and 2.0 stay apart). Compact unless the
// text is for people.
std::string write(const Value& value, zorl::core::json::Layout layout = zorl::core::json::Layout::Compact);

Value ok(Value result);
Value error(std::string message);
Value not_run(std::string message);

// A method's outcome: its value or its failure sentence.
using Outcome = std::variant<Value, std::string>;
Value reply(Outcome result);
// The same, for the control methods, which hand values over boxed.
using Answer = std::expected<Json, std::string>;
Value reply_of(Answer result);

// Sets "id" of an object reply to the request's id; any other value is left as it is.
void set_id(Value& reply, const Value& id);

// A name echoed in a sentence, cut to its first 64 scalar values.
std::string short_name(std::string_view name);

inline constexpr std::size_t echo_limit = 64;

namespace sentence {
inline constexpr std::string_view unauthorized =
    "unauthorized: send the control token as \"token\" in the first request (it is in <data "
    "folder>/control/<port>.token)";
inline constexpr std::string_view too_many = "too many connections: close one and try again";
inline constexpr std::string_view no_thread = "no thread to serve this connection: try again";
inline constexpr std::string_view too_large = "request too large";
inline constexpr std::string_view bad_json = "bad JSON: ";
inline constexpr std::string_view not_object = "a request is a JSON object";
inline constexpr std::string_view no_method = "a request names its \"method\"";
inline constexpr std::string_view not_subscribed = "not subscribed: ";
inline constexpr std::string_view ended = "the app ended the request without a reply";
}  // namespace sentence

// "timeout: the app didn't answer <method> within <seconds> s", the method cut to 64.
std::string timeout_sentence(std::string_view method, long long seconds);

// "no token in time: send the control token as "token" in a first request that ends within
// 5 s of connecting", the wait in whole seconds or else in milliseconds.
std::string no_token_sentence(long long millis);

// One request line after repair: its members, or the failure it is answered with.
struct RequestLine {
  Json id;             // null when absent
  std::string method;  // empty when missing, empty or not a string
  Json params;         // an empty object when absent
};

// A line that could not be read as a request: answered without an id and counted as
// unreadable.
struct Unreadable {
  std::string message;
};

std::variant<RequestLine, Unreadable> parse_request(std::string_view line);

// The text without white space at either end (space, tab, CR, LF, VT, FF).
std::string_view trim(std::string_view text);

// Repairs a received line: invalid UTF-8 becomes U+FFFD, white space at both ends goes.
std::string repair_line(std::string_view bytes);

}  // namespace zorl::control::protocol
