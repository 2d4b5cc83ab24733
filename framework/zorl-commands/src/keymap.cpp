/*
 * Keeps the keys of each command: the defaults it is made with, the overrides a person chooses,
 * and a saved text that carries those choices from one run to the next. Lookups read an override
 * first and the default otherwise, while a per-key list of commands narrows the search when a key
 * is pressed. Changes to the overrides pass through set(), which drops an override equal to the
 * default; bind() and load() check a chord before they get there. Scopes separate commands that
 * may share a chord, and locked commands stay on their defaults.
 */
#include "zorl/commands/keymap.hpp"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "zorl/core/json.hpp"

namespace zorl::commands::keymap {

namespace json = core::json;

namespace {

// Windows has one primary modifier: Cmd and Ctrl count as the same flag.
Mods fold(Mods m, bool windows) {
  // Ctrl is left false after folding, so plain equality of two folded sets is enough: on Windows
  // Ctrl+Alt and Cmd+Alt both become cmd and alt.
  if (!windows) return m;
  return {m.cmd || m.ctrl, false, m.alt, m.shift};
}

bool same(const Chord& a, const Chord& b, bool windows) {
  return a.key() == b.key() && fold(a.mods, windows) == fold(b.mods, windows);
}

// Ranks loose matches: the more modifiers a chord names, the closer it is to what was pressed. On
// Windows a chord with both Cmd and Ctrl counts them once.
int weight(Mods m, bool windows) {
  const Mods f = fold(m, windows);
  return int(f.cmd) + int(f.ctrl) + int(f.alt) + int(f.shift);
}

// Whether `chord` matches `pressed` with extra held modifiers, each allowed by `loose`.
// Only called for chords with the pressed key that don't match exactly.
bool loose_match(const Chord& chord, const Chord& pressed, bool windows, Mods loose) {
  const Mods c = fold(chord.mods, windows);
  const Mods p = fold(pressed.mods, windows);
  // A modifier the chord names must be held; one it doesn't name may be held only when allowed.
  // With shift loose, a press of Cmd+Shift+K matches the chord Cmd+K, but a press of K alone
  // doesn't.
  const auto flag_ok = [](bool has, bool held, bool allowed) { return has ? held : (!held || allowed); };
  return flag_ok(c.cmd, p.cmd, loose.cmd) && flag_ok(c.ctrl, p.ctrl, loose.ctrl) && flag_ok(c.alt, p.alt, loose.alt) &&
         flag_ok(c.shift, p.shift, loose.shift);
}

// Has static storage because defaults() returns a span of it for an id without an entry.
const std::vector<Chord> no_chords;

// The texts one after the other.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += p;
  return out;
}

// JSON white space only: what may stand around a value.
std::string_view trim(std::string_view s) {
  constexpr std::string_view blanks = " \t\n\r";
  const auto b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  // Once a first non-blank is found a last one exists too, so the second search can't fail. For a
  // text of one blank, two braces and one blank, b is 1, the last is 2 and the length is 2.
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

}  // namespace

// Picks the sentence by the type of the reason. A new kind of reason needs its own overload in
// Print, or the visit doesn't compile.
std::string BindError::message() const {
  struct Print {
    std::string operator()(const UnknownCommand& e) const { return cat({"there's no command ", e.id}); }
    std::string operator()(const Taken& e) const {
      std::string ids;
      // Several holders are joined into one phrase, so ids a and b give "a and b" before the
      // possessive ending is added.
      for (std::size_t i = 0; i < e.ids.size(); ++i) ids += (i ? " and " : "") + e.ids[i];
      return cat({e.chord.text(), " is ", ids, "'s"});
    }
    std::string operator()(const Unsuitable& e) const { return e.sentence; }
    std::string operator()(const Locked&) const { return "its keys can't be changed"; }
    std::string operator()(const KeptBy& e) const { return cat({e.chord.text(), " stays ", e.id, "'s"}); }
    std::string operator()(const TooMany&) const { return cat({"a command has at most ", std::to_string(max_keys), " keys"}); }
  };
  return std::visit(Print{}, reason);
}

// Texts that don't parse are skipped without a report, and reading stops once max_keys chords are
// accepted, so skipped texts don't use up the limit. An id given twice ends with its later list.
Keymap Keymap::make(std::span<const std::pair<std::string_view, std::vector<std::string_view>>> defaults) {
  Keymap map;
  for (const auto& [id, texts] : defaults) {
    std::vector<Chord> chords;
    for (std::string_view text : texts) {
      if (chords.size() == max_keys) break;
      if (auto chord = Chord::parse(text)) chords.push_back(*chord);
    }
    // The chords must be noted before the next line moves them away.
    map.note_keys(id, chords);
    map.defaults_.insert_or_assign(std::string(id), std::move(chords));
  }
  return map;
}

// Adds the command to the row of each key it uses. Rows only grow: a command that later gives up a
// key stays listed, so a reader of by_key_ must still check the command's present keys.
void Keymap::note_keys(std::string_view id, std::span<const Chord> chords) {
  const auto table = keys::key_table();
  if (by_key_.empty()) by_key_.resize(table.size());
  for (const Chord& c : chords) {
    // A chord's entry points into the key table, so its distance from the start of the table is
    // the row number.
    auto& ids = by_key_[static_cast<std::size_t>(&c.entry() - table.data())];
    // Each row is kept sorted and without repeats, which lets the binary search work and gives
    // command_in a fixed order for ties.
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at == ids.end() || *at != id) ids.insert(at, std::string(id));
  }
}

Keymap Keymap::with_scopes(std::span<const std::pair<std::string_view, std::string_view>> scopes) && {
  for (const auto& [id, scope] : scopes) {
    // An empty scope is stored as no entry at all, which scope() reports as the empty text again.
    if (scope.empty()) {
      if (auto it = scopes_.find(id); it != scopes_.end()) scopes_.erase(it);
    } else {
      scopes_.insert_or_assign(std::string(id), std::string(scope));
    }
  }
  return std::move(*this);
}

Keymap Keymap::with_locked(std::span<const std::string_view> ids) && {
  for (std::string_view id : ids) {
    // Any override goes before the lock is set, so a locked command shows its defaults from then
    // on; set() and bind() keep it that way.
    reset(id);
    locked_.emplace(id);
  }
  return std::move(*this);
}

// An override wins even when it is empty: that is how a command with default keys is left with
// none. The span views the map's own storage, so copy the chords before changing the same command.
std::span<const Chord> Keymap::keys(std::string_view id) const {
  if (auto it = overrides_.find(id); it != overrides_.end()) return it->second;
  return defaults(id);
}

std::span<const Chord> Keymap::defaults(std::string_view id) const {
  if (auto it = defaults_.find(id); it != defaults_.end()) return it->second;
  return no_chords;
}

// The first chord of the list stands for the command, so the order of the list matters and is
// preserved by bind().
std::optional<Chord> Keymap::shortcut(std::string_view id) const {
  const auto chords = keys(id);
  if (chords.empty()) return std::nullopt;
  return chords.front();
}

std::string_view Keymap::scope(std::string_view id) const {
  if (auto it = scopes_.find(id); it != scopes_.end()) return it->second;
  return {};
}

bool Keymap::is_default(std::string_view id) const { return !overrides_.contains(id); }
bool Keymap::is_locked(std::string_view id) const { return locked_.contains(id); }

void Keymap::reset(std::string_view id) {
  if (auto it = overrides_.find(id); it != overrides_.end()) overrides_.erase(it);
}

// Replaces the whole list of a command without checking for reserved or taken chords; that is up
// to the caller.
void Keymap::set(std::string_view id, std::vector<Chord> chords) {
  if (is_locked(id)) {
    reset(id);
    return;
  }
  // A list equal to the defaults, in the same order, is stored as no override. This keeps
  // is_default() true and leaves the command out of the saved text.
  if (auto it = defaults_.find(id); it != defaults_.end() && std::ranges::equal(it->second, chords)) {
    reset(id);
    return;
  }
  // Noting comes before the move below, and makes the command findable by command_in under its new
  // keys.
  note_keys(id, chords);
  if (auto it = overrides_.find(id); it != overrides_.end()) {
    it->second = std::move(chords);
  } else {
    overrides_.emplace(std::string(id), std::move(chords));
  }
}

// Compares the key alone and ignores modifiers: a locked command on Cmd+K also keeps Shift+K from
// other commands of its scope. Commands in other scopes aren't affected.
std::optional<std::string_view> Keymap::kept_for(std::string_view id, const Chord& chord) const {
  const std::string_view own = scope(id);
  for (const std::string& other : locked_) {
    if (other == id || scope(other) != own) continue;
    for (const Chord& c : keys(other)) {
      if (c.key() == chord.key()) return other;
    }
  }
  return std::nullopt;
}

// Gives the chord to the command, or returns the reason it can't. Refusals all come before the
// first change. An index in `replacing` overwrites that chord; without one, or with one past the
// end, the chord is added. `take` lets it be removed from other commands that hold it.
std::optional<BindError> Keymap::bind(std::string_view id, const Chord& chord, std::optional<std::size_t> replacing,
                                      bool take, bool windows) {
  if (!knows(id)) return BindError{UnknownCommand{std::string(id)}};
  if (is_locked(id)) return BindError{Locked{}};
  if (auto owner = kept_for(id, chord)) return BindError{KeptBy{chord, std::string(*owner)}};
  if (auto reason = chord.reserved(windows)) {
    return BindError{Unsuitable{cat({chord.words(windows), " ", *reason})}};
  }
  // The reserved chords were already ruled out above, so what this adds is the rule about Shift
  // with digit and punctuation keys.
  if (!windows) {
    if (auto problem = chord.mac_problem()) return BindError{Unsuitable{*problem}};
  }

  const std::string_view own = scope(id);
  // These views point at the ids in defaults_, which set() doesn't touch, so they stay good while
  // the holders are changed below.
  std::vector<std::string_view> holders;
  for (const auto& [other, _] : defaults_) {
    if (other == id || scope(other) != own) continue;
    if (std::ranges::any_of(keys(other), [&](const Chord& c) { return same(c, chord, windows); })) {
      holders.push_back(other);
    }
  }
  if (!holders.empty() && !take) {
    return BindError{Taken{chord, std::vector<std::string>(holders.begin(), holders.end())}};
  }

  // The command's new list is worked out before any holder gives up the chord, so that
  // a refusal leaves every command as it was.
  const auto current = keys(id);
  // A copy is needed because set() may replace the storage that the span views.
  std::vector<Chord> list(current.begin(), current.end());
  bool unchanged = false;
  if (replacing && *replacing < list.size()) {
    // Replacing doesn't lengthen the list, so the limit isn't checked here. It may put in a chord
    // the list already has elsewhere; the pass over `distinct` removes that.
    list[*replacing] = chord;
  } else if (std::ranges::any_of(list, [&](const Chord& c) { return same(c, chord, windows); })) {
    // The command has the chord already, perhaps as Ctrl+K for Cmd+K on Windows. Its list stays as
    // written, but other holders still lose the chord.
    unchanged = true;
  } else if (list.size() >= max_keys) {
    return BindError{TooMany{}};
  } else {
    list.push_back(chord);
  }

  for (std::string_view holder : holders) {
    // Built apart from the holder's own list, since set() replaces that list. When the chord was
    // its only one, the holder is left with an empty override and so with no keys.
    std::vector<Chord> rest;
    for (const Chord& c : keys(holder)) {
      if (!same(c, chord, windows)) rest.push_back(c);
    }
    set(holder, std::move(rest));
  }
  if (unchanged) return std::nullopt;

  // The first of two equal chords stays: with A and B in the list, replacing index 1 by A gives A,
  // A and then just A.
  std::vector<Chord> distinct;
  for (const Chord& c : list) {
    if (std::ranges::none_of(distinct, [&](const Chord& d) { return same(c, d, windows); })) distinct.push_back(c);
  }
  set(id, std::move(distinct));
  return std::nullopt;
}

// Lists the chords that two or more commands of one scope share. Chords are grouped in folded
// form, so on Windows Ctrl+K and Cmd+K fall in one group.
std::vector<Conflict> Keymap::conflicts(bool windows) const {
  struct Group {
    Chord chord;  // folded
    std::string_view scope;
    std::vector<std::string_view> ids;
  };
  std::vector<Group> groups;
  for (const auto& [id, _] : defaults_) {
    const std::string_view sc = scope(id);
    for (const Chord& c : keys(id)) {
      Chord f = c;
      f.mods = fold(c.mods, windows);
      auto g = std::ranges::find_if(groups, [&](const Group& other) { return other.chord == f && other.scope == sc; });
      if (g == groups.end()) {
        // An id enters a group once, so a command that holds both Ctrl+K and Cmd+K on Windows
        // doesn't conflict with itself.
        groups.push_back({f, sc, {id}});
      } else if (std::ranges::find(g->ids, std::string_view(id)) == g->ids.end()) {
        g->ids.push_back(id);
      }
    }
  }
  std::erase_if(groups, [](const Group& g) { return g.ids.size() < 2; });
  std::ranges::sort(groups, [](const Group& a, const Group& b) {
    if (auto c = a.chord <=> b.chord; c != 0) return c < 0;
    return a.scope < b.scope;
  });
  std::vector<Conflict> out;
  out.reserve(groups.size());
  for (const Group& g : groups) {
    const auto first = keys(g.ids.front());
    // The group's chord is folded, so the form that the first command really stores is looked up
    // for the report. It is always found, because a chord of that command put it in the group.
    const auto stored = std::ranges::find_if(first, [&](const Chord& c) { return same(c, g.chord, windows); });
    out.push_back({std::vector<std::string>(g.ids.begin(), g.ids.end()), *stored});
  }
  return out;
}

// Finds the command for a press within one scope. An exact match wins at once; otherwise the loose
// match with most modifiers does. For Cmd+Alt+Shift+K with all modifiers loose, Cmd+Shift+K weighs
// 2 and beats Cmd+K, which weighs 1. On a tie the earlier id stays.
std::optional<std::string_view> Keymap::command_in(const Chord& pressed, bool windows, std::string_view scope_text,
                                                   Mods loose) const {
  std::optional<std::string_view> best;
  // Starts below zero so that a chord without modifiers, of weight 0, can still win.
  int best_weight = -1;
  const auto key = static_cast<std::size_t>(&pressed.entry() - keys::key_table().data());
  // The rows don't exist until a command's keys are first noted.
  if (key >= by_key_.size()) return std::nullopt;
  for (const std::string& wanted : by_key_[key]) {
    // The result views the id in defaults_ rather than the string in the row, which a later
    // insertion may move. Ids without defaults are passed over.
    const auto own = defaults_.find(wanted);
    if (own == defaults_.end()) continue;
    const std::string_view id = own->first;
    if (scope(id) != scope_text) continue;
    for (const Chord& c : keys(id)) {
      if (c.key() != pressed.key()) continue;
      if (same(c, pressed, windows)) return id;
      if (!loose_match(c, pressed, windows, loose)) continue;
      const int w = weight(c.mods, windows);
      if (w > best_weight) {
        best = id;
        best_weight = w;
      }
    }
  }
  return best;
}

// Picks among the given commands by loose match only, each under its own rule for extra modifiers;
// exact matches are skipped. Ties go to the earlier candidate.
std::optional<std::string_view> Keymap::loose_command(std::span<const std::string_view> candidates,
                                                      const Chord& pressed, bool windows,
                                                      const std::function<Mods(std::string_view)>& rule,
                                                      const std::function<bool(std::string_view)>& can_run) const {
  std::optional<std::string_view> best;
  int best_weight = -1;
  for (std::string_view id : candidates) {
    const Mods loose = rule(id);
    for (const Chord& c : keys(id)) {
      if (c.key() != pressed.key() || same(c, pressed, windows)) continue;
      if (!loose_match(c, pressed, windows, loose)) continue;
      const int w = weight(c.mods, windows);
      // can_run is asked last, and only for a chord that would take the lead, so a command that
      // can't run doesn't hide a lighter one that can.
      if (w <= best_weight || !can_run(id)) continue;
      best = id;
      best_weight = w;
    }
  }
  return best;
}

// Replaces all overrides with those in the text and returns what it couldn't use. Clearing comes
// first, so a blank or unreadable text leaves every command on its defaults. One bad entry doesn't
// stop the others.
std::vector<std::string> Keymap::load(std::string_view text) {
  overrides_.clear();
  unknown_.clear();
  std::vector<std::string> problems;
  const std::string_view trimmed = trim(text);
  if (trimmed.empty()) return problems;
  const auto value = json::parse(trimmed, json::Duplicates::KeepLast);
  if (!value || !value->is_object()) {
    problems.emplace_back("the saved shortcuts aren't a JSON object");
    return problems;
  }

  std::vector<std::pair<std::string_view, const json::Value*>> members;
  members.reserve(value->size());
  for (auto it = value->begin(); it != value->end(); ++it) members.emplace_back(it.key(), &it.value());
  // Sorting by id makes both the cut below and the order of the problems independent of the order
  // in the text. The pointers refer into `value`, which must outlive the loop.
  std::ranges::sort(members, {}, &std::pair<std::string_view, const json::Value*>::first);
  // The members left out are reported last, after the problems of those read.
  std::optional<std::string> left_out;
  if (members.size() > max_saved_members) {
    left_out = cat({"only the first ", std::to_string(max_saved_members), " saved shortcuts are read: ",
                    std::to_string(members.size() - max_saved_members), " more were left out"});
    members.resize(max_saved_members);
  }

  for (const auto& [id, member] : members) {
    if (!knows(id)) {
      // An entry for a command this map doesn't know is kept as JSON text, so that saved() can
      // write it back.
      unknown_.insert_or_assign(std::string(id), json::write(*member, json::Layout::Compact));
      continue;
    }
    if (is_locked(id)) {
      problems.push_back(cat({id, ": its keys can't be changed"}));
      continue;
    }
    std::vector<std::string_view> texts;
    if (member->is_string()) {
      const auto& s = member->get_ref<const std::string&>();
      // An empty text adds no chord, so a member that is just an empty string gives the command an
      // empty list: no keys. saved() writes that case the same way.
      if (!s.empty()) texts.push_back(s);
    } else if (member->is_array()) {
      for (const json::Value& item : *member) {
        if (!item.is_string()) continue;
        const auto& s = item.get_ref<const std::string&>();
        if (!s.empty()) texts.push_back(s);
      }
    } else {
      problems.push_back(cat({id, ": not a key or a list of keys"}));
      continue;
    }
    std::vector<Chord> chords;
    for (std::string_view t : texts) {
      // Each text is judged by itself, and one that fails is reported and dropped while the rest
      // of the list goes on.
      auto chord = Chord::parse(t);
      if (!chord) {
        problems.push_back(cat({id, ": ", chord.error().message}));
      } else if (chord->reserved(keys::windows_conventions)) {
        problems.push_back(cat({id, ": ", t, " is the system's"}));
      } else if (auto owner = kept_for(id, *chord)) {
        problems.push_back(cat({id, ": ", t, " stays ", *owner, "'s"}));
      } else if (chords.size() >= max_keys || std::ranges::find(chords, *chord) != chords.end()) {
        problems.push_back(cat({id, ": ", t, " repeats or is one too many"}));
      } else {
        chords.push_back(*chord);
      }
    }
    set(id, std::move(chords));
  }
  if (left_out) problems.push_back(std::move(*left_out));
  return problems;
}

// Writes the overrides and the kept unknown entries as one JSON object, or an empty text when
// there are neither. load() takes an empty text as no choices.
std::string Keymap::saved() const {
  std::string out;
  if (overrides_.empty() && unknown_.empty()) return out;
  json::Writer w(out, json::Layout::Compact);
  w.begin_object();
  auto o = overrides_.begin();
  auto u = unknown_.begin();
  // Both maps are in id order; an id is in at most one of them.
  while (o != overrides_.end() || u != unknown_.end()) {
    // Merges two sorted maps by taking the smaller id: overrides b with unknown a and c come out
    // as a, b, c. When the unknown entries have run out, the loop condition guarantees an override
    // is left.
    const bool take_override = u == unknown_.end() || (o != overrides_.end() && o->first <= u->first);
    if (take_override) {
      // A chosen list replaces an entry kept from the saved text under the same id.
      if (u != unknown_.end() && u->first == o->first) ++u;
      w.key(o->first);
      const auto& chords = o->second;
      // The three forms match what load() accepts: an empty string for no keys, a string for one,
      // an array for more.
      if (chords.empty()) {
        w.string("");
      } else if (chords.size() == 1) {
        w.string(chords.front().text());
      } else {
        w.begin_array();
        for (const Chord& c : chords) w.string(c.text());
        w.end_array();
      }
      ++o;
    } else {
      w.key(u->first);
      // The entry was stored as text, so it is parsed again to go through the same writer.
      const auto v = json::parse(u->second, json::Duplicates::KeepLast);
      if (v) w.value(*v);
      else w.null();
      ++u;
    }
  }
  w.end_object();
  return out;
}

}  // namespace zorl::commands::keymap
