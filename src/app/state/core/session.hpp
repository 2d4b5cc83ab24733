// The open-files list the next start reopens: the record of `session.json`, its text in
// both directions, and where the file lives. Reading is strict, since the file comes
// from disk: a repeated key or a value of the wrong kind makes the whole file unusable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::app {
namespace tabs {

struct Session {
  std::vector<std::filesystem::path> files;  // design files in tab order; untitled ones are not listed
  std::optional<std::size_t> front;          // index into `files`; none when the front one is untitled
  friend bool operator==(const Session&, const Session&) = default;
};

// No session file comes near this; a larger one is refused unread.
inline constexpr std::uintmax_t max_session_bytes = std::uintmax_t{4} << 20;

// The session as pretty JSON, "files" then "front"; none when a path is not valid UTF-8
// (a path written with replacement characters would reopen another file, or none).
std::optional<std::string> session_text(const Session& session);

// The session in `text`: "files" (strings) must be there, "front" may be missing or
// null; other keys are ignored. None for anything else, a repeated key among them.
std::optional<Session> parse_session(std::string_view text);

// `parse_session` of the file at `path`, none when it cannot be read or is larger than
// `max_session_bytes`.
std::optional<Session> read_session(const std::filesystem::path& path);

// "session.json" in the data folder; "." stands in for a missing folder.
std::filesystem::path session_file(const std::optional<std::filesystem::path>& data_dir);

}  // namespace tabs
}  // namespace tavelo::app
