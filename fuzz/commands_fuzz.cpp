// Fuzz target of what the command library reads from outside: key chords (the saved
// shortcuts, agents' chords), the saved shortcuts text of the key map, command params
// checked against schemas, and search queries. A crash, hang or sanitizer report is a
// finding, and so is a chord whose saved form does not read back, a message that is not
// UTF-8, a ranking that is not a set of indices, or a saved shortcuts text that does not
// read back to itself without problems.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "check.hpp"
#include "zorl/commands/keymap.hpp"
#include "zorl/commands/keys.hpp"
#include "zorl/commands/schema.hpp"
#include "zorl/commands/search.hpp"
#include "zorl/core/json.hpp"
#include "zorl/core/utf8.hpp"

namespace json = zorl::core::json;
namespace keymap = zorl::commands::keymap;
namespace keys = zorl::commands::keys;
namespace schema = zorl::commands::schema;
namespace search = zorl::commands::search;
namespace utf8 = zorl::core::utf8;

namespace {

void chords(std::string_view text) {
  const auto chord = keys::Chord::parse(text);
  if (!chord) {
    check(utf8::valid(chord.error().message));
    check(chord.error().message.starts_with("\""));
  } else {
    const auto back = keys::Chord::parse(chord->text());
    check(back.has_value() && *back == *chord);
    for (const bool windows : {true, false}) {
      check(!chord->display(windows).empty());
      check(!chord->words(windows).empty());
      (void)chord->reserved(windows);
    }
    if (const auto problem = chord->mac_problem()) check(problem->starts_with(chord->words(false)));
  }
  keys::Mods mods;
  const keys::Mods before = mods;
  if (!keys::add_modifiers(mods, text)) check(mods == before);
  if (const keys::Key* key = keys::key_named(text)) check(keys::Chord::make({}, key->name).has_value());
}

// A key map like the application's: global and scoped commands, one locked.
keymap::Keymap shortcuts_map() {
  using Defaults = std::vector<std::pair<std::string_view, std::vector<std::string_view>>>;
  const Defaults defaults = {
      {"file.new", {"Cmd+N"}},       {"file.open", {"Cmd+O"}},   {"file.save", {"Cmd+S", "Cmd+Shift+S"}},
      {"edit.escape", {"Escape"}},   {"edit.undo", {"Cmd+Z"}},   {"satin.flip", {"F"}},
      {"satin.done", {"Escape"}},    {"view.none", {}},
  };
  const std::vector<std::pair<std::string_view, std::string_view>> scopes = {{"satin.flip", "satin"},
                                                                            {"satin.done", "satin"}};
  const std::vector<std::string_view> locked = {"edit.escape"};
  return keymap::Keymap::make(defaults).with_scopes(scopes).with_locked(locked);
}

void shortcuts(std::string_view text) {
  static const keymap::Keymap fresh = shortcuts_map();
  keymap::Keymap map = fresh;
  const std::vector<std::string> problems = map.load(text);
  for (const std::string& p : problems) check(utf8::valid(p) && !p.empty());
  const std::string saved = map.saved();
  check(utf8::valid(saved));
  // What was saved reads back to itself with nothing to report.
  keymap::Keymap again = fresh;
  check(again.load(saved).empty());
  check(again.saved() == saved);
  for (std::string_view id : {"file.new", "file.save", "satin.flip", "edit.escape"}) {
    check(map.keys(id).size() <= keymap::max_keys);
  }
  check(map.is_default("edit.escape"));
  // The chord, if the text is one, through the other key map operations.
  if (const auto chord = keys::Chord::parse(text)) {
    for (const bool windows : {true, false}) {
      (void)map.command_in(*chord, windows, "", keys::Mods{.cmd = true, .alt = true, .shift = true});
      keymap::Keymap edited = map;
      const std::string before = edited.saved();
      if (const auto refused = edited.bind("file.new", *chord, std::nullopt, true, windows)) {
        check(utf8::valid(refused->message()));
        check(edited.saved() == before);
      }
      check(edited.keys("file.new").size() <= keymap::max_keys);
      (void)edited.conflicts(windows);
    }
  }
}

const schema::Schema& params() {
  using namespace schema;
  static const Schema s =
      Schema()
          .required_prop("path", Text{.min_len = 1, .max_len = 260}, "The design to open")
          .prop("zoom", Number{.min = 0.1, .max = 64})
          .prop("copies", Integer{.min = 1, .max = 99})
          .prop("on", Boolean{})
          .prop("side", one_of({"left", "right"}))
          .prop("points", List{.max_items = 1000, .items = List{.min_items = 2, .max_items = 2, .items = Number{}}})
          .prop("size", Schema().required_prop("width", Number{.min = 0}).prop("height", Number{.min = 0}))
          .prop("items", array(Schema().prop("name", Text{}).prop("tags", array(Text{.max_len = 8}))))
          .require({"never"});
  return s;
}

void values(std::string_view text) {
  const auto value = json::parse(text, json::Duplicates::KeepLast);
  if (!value) return;
  static const schema::Schema list = array(schema::Integer{.min = -5, .max = 5});
  for (const schema::Schema* s : {&params(), &list}) {
    const auto problems = s->validate(*value);
    if (!problems) continue;
    check(!problems->empty());
    for (const std::string& p : *problems) check(utf8::valid(p) && !p.empty());
    // The same value gives the same problems.
    std::vector<std::string> again;
    s->walk(*value, "params", again);
    check(again == *problems);
  }
}

void queries(std::string_view text) {
  static const std::string_view snap[] = {"snapping", "grid"};
  static const search::Candidate candidates[] = {
      {.id = "file.open", .label = "Open design\u2026", .help = "Open a design file", .group = "File"},
      {.id = "file.save_as", .label = "Save as\u2026", .help = "Save under a new name", .group = "File"},
      {.id = "view.magnet", .label = "Magnet", .keywords = snap, .group = "View", .enabled = false},
      {.id = "edit.stra\u00DFe", .label = "\u0130stanbul \u039F\u0394\u039F\u03A3", .help = "Caf\u00E9 \u00E9t\u00E9"},
  };
  static const std::string_view recent[] = {"view.magnet", "file.open"};
  const std::vector<std::size_t> order = search::rank(text, candidates, recent);
  check(std::set<std::size_t>(order.begin(), order.end()).size() == order.size());
  for (std::size_t i : order) check(i < std::size(candidates));
  static const std::string_view ids[] = {"file.open", "file.close", "edit.stra\u00DFe"};
  if (const auto id = search::closest(text, ids)) check(id->data() != nullptr);
  (void)search::command_score(text, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  chords(text);
  shortcuts(text);
  values(text);
  queries(text);
  return 0;
}
