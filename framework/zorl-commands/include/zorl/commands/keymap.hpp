// The key map: every command's default chords, the chords the person chose instead, the
// key scope each command's chords apply in, and which commands' keys may not change. It
// answers which command a pressed chord runs, edits chords with every check the
// shortcuts page needs, lists shared chords, and reads and writes the saved shortcuts
// text. A plain value, used on the window's thread.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "zorl/commands/keys.hpp"

namespace zorl::commands::keymap {

using keys::Chord;
using keys::Mods;

// The most chords one command has.
inline constexpr std::size_t max_keys = 4;
// The most members of the saved shortcuts text that are read.
inline constexpr std::size_t max_saved_members = 2000;

// Why a binding was refused; `message` gives the sentence shown.
struct UnknownCommand {
  std::string id;
};
struct Taken {
  Chord chord;
  std::vector<std::string> ids;
};
struct Unsuitable {
  std::string sentence;
};
struct Locked {};
struct KeptBy {
  Chord chord;
  std::string id;
};
struct TooMany {};

struct BindError {
  std::variant<UnknownCommand, Taken, Unsuitable, Locked, KeptBy, TooMany> reason;
  std::string message() const;
};

// Commands sharing one chord in one scope.
struct Conflict {
  std::vector<std::string> commands;  // ascending
  Chord chord;                        // as the first of them stores it
};

using Ids = std::map<std::string, std::vector<Chord>, std::less<>>;

class Keymap {
 public:
  // Defaults from (id, chord texts) pairs: texts that don't read are skipped, the first
  // four that do are kept, and a later pair for an id replaces an earlier one.
  static Keymap make(std::span<const std::pair<std::string_view, std::vector<std::string_view>>> defaults);
  Keymap() = default;

  // A non-empty scope is stored; an empty one makes the command global.
  Keymap with_scopes(std::span<const std::pair<std::string_view, std::string_view>> scopes) &&;
  // Locks the commands, dropping any chords chosen for them.
  Keymap with_locked(std::span<const std::string_view> ids) &&;

  // The current chords: the person's when chosen (even none), else the defaults.
  std::span<const Chord> keys(std::string_view id) const;
  std::span<const Chord> defaults(std::string_view id) const;
  std::optional<Chord> shortcut(std::string_view id) const;
  std::string_view scope(std::string_view id) const;
  bool is_default(std::string_view id) const;
  bool is_locked(std::string_view id) const;
  bool knows(std::string_view id) const { return defaults_.contains(id); }

  void reset(std::string_view id);
  // Replaces the command's chords; a locked command keeps its defaults, and chords equal
  // to the defaults store nothing.
  void set(std::string_view id, std::vector<Chord> chords);

  // Adds `chord` to the command (or puts it at `replacing`), refusing with the first
  // check that fails. With `take`, other commands of the scope holding the chord lose
  // it. A refusal changes nothing.
  std::optional<BindError> bind(std::string_view id, const Chord& chord, std::optional<std::size_t> replacing,
                                bool take, bool windows);

  // The locked command of the same scope whose chords use the chord's key, any modifiers.
  std::optional<std::string_view> kept_for(std::string_view id, const Chord& chord) const;

  std::vector<Conflict> conflicts(bool windows) const;

  // The command a pressed chord runs in `scope`: an exact match at once (smallest id),
  // else the loose match with the most modifiers, extra held modifiers allowed by `loose`.
  std::optional<std::string_view> command_in(const Chord& pressed, bool windows, std::string_view scope,
                                             Mods loose) const;

  // Among the candidates, in the order given, the heaviest loose match under each
  // candidate's own loose set that `can_run` allows. Exact matches don't count here.
  std::optional<std::string_view> loose_command(std::span<const std::string_view> candidates, const Chord& pressed,
                                                bool windows, const std::function<Mods(std::string_view)>& rule,
                                                const std::function<bool(std::string_view)>& can_run) const;

  // Replaces the person's chords with the saved shortcuts text; every problem is one
  // sentence, in the order found. Never fails.
  std::vector<std::string> load(std::string_view text);
  // The saved shortcuts text: empty when nothing differs from the defaults.
  std::string saved() const;

 private:
  Ids defaults_;
  Ids overrides_;
  std::map<std::string, std::string, std::less<>> scopes_;
  std::set<std::string, std::less<>> locked_;
  // Each member kept as read, in compact JSON text.
  std::map<std::string, std::string, std::less<>> unknown_;
  // Per entry of the key table, the commands that have or once had a chord with that key,
  // ascending: a pressed chord is looked for among these only, as it is every key press.
  std::vector<std::vector<std::string>> by_key_;
  void note_keys(std::string_view id, std::span<const Chord> chords);
};

}  // namespace zorl::commands::keymap
