/*
 * Judges a script's checks against one moment of the app. An overload of `check` for the step's
 * kind reads either the app's Facts or the controls and focus in Seen, and returns an Outcome: a
 * pass with an optional note, or a failure with the message for the report. Nothing here waits or
 * retries; the driver's `expect` leaves a failed outcome to be tried again on later frames for
 * about 3 s. Names looked up among the controls first go through `tree::plain`, as control names
 * did, while the messages quote the name as the script wrote it.
 */
#include "zorl/workflow/checks.hpp"

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "zorl/workflow/text.hpp"

namespace zorl::workflow::checks {

namespace {
namespace checks_cpp {


// The note of a pass ends up in round brackets after the step's line in the report; an empty one
// adds nothing there.
Outcome ok(std::string note = {}) { return Outcome(std::move(note)); }
Outcome no(std::string message) { return std::unexpected(std::move(message)); }

// Compares whole texts, so "Save" doesn't match a control named "Save as". The caller must pass
// `want` already cleaned, since control names are.
bool shown(const Seen& seen, const std::string& want) {
  for (const auto& c : seen.controls) {
    if (c.name == want) return true;
    if (c.value && tree::plain(*c.value) == want) return true;
  }
  return false;
}

// The first control whose name or value holds the text.
const tree::Control* holding(const Seen& seen, const std::string& want) {
  // The result points into `seen.controls` and lasts no longer than that list does. List order
  // decides which control is returned when several hold the text.
  for (const auto& c : seen.controls) {
    if (c.name.find(want) != std::string::npos) return &c;
    if (c.value && c.value->find(want) != std::string::npos) return &c;
  }
  return nullptr;
}

// With 3 objects where 4 are wanted, the message is "3 objects, not 4".
Outcome count(std::size_t have, std::string_view what, std::uint64_t want) {
  if (have == want) return ok();
  return no(fmt::format("{} {}, not {}", have, what, want));
}

// Bytes outside A to Z come back unchanged, so the bytes of a multi-byte UTF-8 character stay
// intact and accented letters keep their case.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// Two items give `["a", "b"]`, and an empty list gives `[]`.
std::string quoted_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += text::quoted(items[i]);
  }
  return out + "]";
}

// Shared by the Menu, Checked and Greyed checks, which consult neither the app nor the controls:
// the outcome is a failure for any name.
Outcome no_menu_bar(const std::string& name) { return no(fmt::format("the menu bar has no {}", text::quoted(name))); }

}  // namespace checks_cpp
}  // namespace

using namespace checks_cpp;

Outcome check(const script::check::Focused& c, Facts&, const Seen& seen) {
  const std::string want = tree::plain(c.name);
  const tree::Control* has = nullptr;
  // The focus is an id that may belong to no listed control; that ends in the same "nothing has
  // the keyboard" message as having no focus at all.
  if (seen.focused) {
    for (const auto& control : seen.controls) {
      if (control.id == *seen.focused) {
        has = &control;
        break;
      }
    }
  }
  if (!has) return no(fmt::format("nothing has the keyboard (wanted {})", text::quoted(c.name)));
  if (has->name != want) return no(fmt::format("{} has the keyboard, not {}", text::quoted(has->name), text::quoted(c.name)));
  return ok();
}

Outcome check(const script::check::Objects& c, Facts& app, const Seen&) {
  return count(app.object_count(), "objects", c.count);
}

Outcome check(const script::check::ObjectsOver& c, Facts& app, const Seen&) {
  const std::size_t have = app.object_count();
  // Strictly more: 5 objects are not over 5. The pass carries the real count as its note, because
  // the script's line gives just the lower limit.
  if (have > c.count) return ok(std::to_string(have));
  return no(fmt::format("{} objects, not over {}", have, c.count));
}

Outcome check(const script::check::Selected& c, Facts& app, const Seen&) {
  return count(app.selected_count(), "selected", c.count);
}

Outcome check(const script::check::Shown& c, Facts&, const Seen& seen) {
  if (shown(seen, tree::plain(c.name))) return ok();
  return no(fmt::format("{} isn't on screen", text::quoted(c.name)));
}

Outcome check(const script::check::Hidden& c, Facts&, const Seen& seen) {
  if (!shown(seen, tree::plain(c.name))) return ok();
  return no(fmt::format("{} is still on screen", text::quoted(c.name)));
}

Outcome check(const script::check::Contains& c, Facts&, const Seen& seen) {
  if (holding(seen, tree::plain(c.text))) return ok();
  return no(fmt::format("no text on screen contains {}", text::quoted(c.text)));
}

Outcome check(const script::check::Lacks& c, Facts&, const Seen& seen) {
  const auto* has = holding(seen, tree::plain(c.text));
  if (!has) return ok();
  return no(fmt::format("{} is on screen", text::quoted(has->name)));
}

Outcome check(const script::check::Disabled& c, Facts&, const Seen& seen) {
  const std::string want = tree::plain(c.name);
  for (const auto& control : seen.controls) {
    // A control without bounds is passed over. The first one left with this name settles the
    // check, even if a later one of the same name is in the other state.
    if (control.name != want || !control.bounds) continue;
    if (control.disabled) return ok();
    return no(fmt::format("{} can be used", text::quoted(c.name)));
  }
  return no(fmt::format("{} isn't on screen", text::quoted(c.name)));
}

Outcome check(const script::check::Value& c, Facts&, const Seen& seen) {
  const auto field = tree::field_after(seen.controls, c.name);
  if (!field) return no(fmt::format("no field after {}", text::quoted(c.name)));
  bool holds = false;
  const auto want_number = text::read_float(c.want);
  // Numbers are compared as numbers when both sides have one, so a field at 45 matches a wanted
  // "45.0", and with a tolerance of 0.5 it also matches "45.4". If the field has no number, or the
  // wanted text doesn't read as one, the cleaned texts must be equal instead.
  if (field->number && want_number) {
    holds = std::fabs(*field->number - *want_number) <= c.within.value_or(1e-6);
  } else {
    holds = field->value && tree::plain(*field->value) == tree::plain(c.want);
  }
  // The shown value prefers the number to the text, whichever way the comparison went. It serves
  // as the note of a pass and as the "holds" part of a failure.
  const std::string shows = field->number ? text::shortest(*field->number) : field->value.value_or("");
  if (holds) return ok(shows);
  return no(fmt::format("the field after {} holds {}, not {}", text::quoted(c.name), text::quoted(shows), text::quoted(c.want)));
}

Outcome check(const script::check::Saved& c, Facts& app, const Seen&) {
  const bool unsaved = app.unsaved();
  if (c.saved) return unsaved ? no("the document has unsaved changes") : ok();
  return unsaved ? ok() : no("the document has no unsaved changes");
}

Outcome check(const script::check::File& c, Facts&, const Seen&) {
  std::error_code error;
  // The overload with an error code doesn't throw for a missing file. On an error it returns the
  // largest possible size, so the error has to be tested along with the size.
  const auto size = std::filesystem::file_size(c.path, error);
  // An empty file counts as not written.
  if (!error && size > 0) return ok(fmt::format("{} bytes", size));
  return no(fmt::format("{} wasn't written", c.path.string()));
}

Outcome check(const script::check::Tool& c, Facts& app, const Seen&) {
  const auto tool = app.tool();
  if (!tool) return no("this app doesn't say which tool is active");
  // The script may write the tool's name in any ASCII letter case; the failure message shows the
  // active tool in lower case.
  if (same_ignoring_ascii_case(*tool, c.name)) return ok();
  std::string lower = *tool;
  for (char& ch : lower) ch = ascii_lower(ch);
  return no(fmt::format("the {} tool is active", lower));
}

Outcome check(const script::check::Toast& c, Facts& app, const Seen&) {
  const auto toasts = app.toasts();
  for (const auto& toast : toasts) {
    // Matches part of a message, with case and spacing exactly as written, since neither side is
    // cleaned here.
    if (toast.find(c.text) != std::string::npos) return ok();
  }
  return no(fmt::format("no message saying {}; showing: {}", text::quoted(c.text), quoted_list(toasts)));
}

Outcome check(const script::check::Font& c, Facts& app, const Seen&) {
  const auto font = app.font();
  if (!font) return no("no lettering is selected");
  if (*font == c.name) return ok();
  return no(fmt::format("the selected lettering uses {}", text::quoted(*font)));
}

Outcome check(const script::check::Tabs& c, Facts& app, const Seen&) {
  return count(app.open_documents(), "documents open", c.count);
}

Outcome check(const script::check::Front& c, Facts& app, const Seen&) {
  const auto front = app.front();
  if (!front) return no("this app doesn't say which document is in front");
  if (*front == c.name) return ok();
  return no(fmt::format("{} is in front, not {}", text::quoted(*front), text::quoted(c.name)));
}

Outcome check(const script::check::Menu& c, Facts&, const Seen&) { return no_menu_bar(c.name); }
Outcome check(const script::check::Checked& c, Facts&, const Seen&) { return no_menu_bar(c.name); }
Outcome check(const script::check::Greyed& c, Facts&, const Seen&) { return no_menu_bar(c.name); }

}  // namespace zorl::workflow::checks
