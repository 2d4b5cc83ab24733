// The session file's record as text. Kept apart from the window's state so that the
// reader, which takes whatever is on disk, can be fuzzed on its own.
#include <nlohmann/json.hpp>

#include "app/state/core/session.hpp"
#include "zorl/core/json.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/files.hpp"

namespace tavelo::app {
namespace tabs {

namespace json = zorl::core::json;

// One path that is not valid UTF-8 refuses the whole list: the half-built text is dropped and the
// caller gets nothing to write.
std::optional<std::string> session_text(const Session& session) {
  std::string out;
  out.reserve(128);
  json::Writer w(out, json::Layout::Pretty);
  w.begin_object();
  w.key("files");
  w.begin_array();
  for (const auto& path : session.files) {
    const std::string& text = path.native();
    if (!zorl::core::utf8::valid(text)) return std::nullopt;
    w.string(text);
  }
  w.end_array();
  w.key("front");
  if (session.front) {
    // The number is an index into `files`, not a tab position, because `session` skips tabs
    // without a path. With tabs a, an unsaved design and b, and b in front, `files` is [a, b] and
    // this writes 1.
    w.unsigned_integer(*session.front);
  } else {
    w.null();
  }
  w.end_object();
  return out;
}

std::optional<Session> parse_session(std::string_view text) {
  auto parsed = json::parse(text, json::Duplicates::Reject);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const json::Value& root = *parsed;
  const auto files = root.find("files");
  if (files == root.end() || !files->is_array()) return std::nullopt;
  Session session;
  session.files.reserve(files->size());
  for (const auto& item : *files) {
    // One entry of another type fails the whole read, so a caller never gets part of a list.
    if (!item.is_string()) return std::nullopt;
    session.files.emplace_back(item.get_ref<const std::string&>());
  }
  // A missing key and a null both mean no front file. A negative or fractional number fails the
  // read.
  if (const auto front = root.find("front"); front != root.end() && !front->is_null()) {
    if (!front->is_number_unsigned()) return std::nullopt;
    session.front = front->get<std::size_t>();
  }
  return session;
}

// A file that could not be read and one that did not parse give the same empty result.
std::optional<Session> read_session(const std::filesystem::path& path) {
  auto text = zorl::product::read_whole_file(path, max_session_bytes);
  if (!text) return std::nullopt;
  return parse_session(*text);
}

std::filesystem::path session_file(const std::optional<std::filesystem::path>& data_dir) {
  return (data_dir ? *data_dir : std::filesystem::path(".")) / "session.json";
}

}  // namespace tabs
}  // namespace tavelo::app
