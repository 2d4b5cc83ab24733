// The Preferences window: a modal dialog in which a person reads and changes the stored
// preferences a schema describes. The window owns no preference data: it edits the
// application's values in place, keeps a snapshot for Cancel, and hands back each frame
// the ids whose values changed so the application can apply them at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/commands/keys.hpp"
#include "zorl/commands/registry.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/product/prefs.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/agents.hpp"
#include "zorl/ui/footer.hpp"
#include "zorl/ui/prefs_shortcuts.hpp"
#include "zorl/ui/sheets.hpp"
#include "zorl/ui/theme_picker.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::prefs {

using product::prefs::Field;
using product::prefs::Page;
using product::prefs::PageHits;
using product::prefs::Schema;
using product::prefs::Value;
using product::prefs::Values;

// The window's state, held by the application from frame to frame. A new one is closed.
struct PrefsState {
  std::optional<Values> snapshot;  // what Cancel and the close button put back
  prefs_pages::ShortcutsState shortcuts;
  std::string page;                        // id of the page shown
  std::string query;                       // the search text
  std::optional<std::string> error;        // the last save failure, shown in the footer
  std::optional<std::string> before_search;  // the page shown when the current search began
  std::optional<std::string> flash;        // a field to bring into view and outline
  double flash_until = 0;                  // input-clock seconds until which `flash` is outlined
  bool flash_scrolled = false;             // the flashed field has been scrolled into view
  std::optional<std::string> pending_slider;  // a slider whose value waits for the release
  double pending_value = 0;
  std::size_t selected_hit = 0;            // the search result chosen with the arrow keys
  bool open = false;

  // Opens the window at this page; the search ends. The snapshot is taken next frame.
  void open_at(std::string_view page_id);
};

// Closes the window: drops the snapshot, ends the search, the flash, a waiting slider
// and whatever the shortcuts page was doing. The page and the error stay.
void close(PrefsState& state);

// Shows a page, at a field when one is given (outlined for 1.2 seconds from `now`).
void open_result(PrefsState& state, double now, std::string_view page, std::optional<std::string_view> field);

// A button of a fact block or of the strip.
struct PageButton {
  std::string id;
  std::string label;
  std::string tooltip;  // empty: none
  bool enabled = true;
  std::uint8_t kind = 0;  // drawn in the button style 4 − kind
  friend bool operator==(const PageButton&, const PageButton&) = default;
};

// A read-only block the application adds to a section of a schema-driven page.
struct PageFacts {
  std::string page;
  std::string section;
  std::vector<std::pair<std::string, std::string>> rows;  // label, value
  std::string note;  // empty: none
  std::vector<PageButton> buttons;
  std::string status;
  std::uint8_t tone = 255;  // 255: no status line; else 0 neutral, 1 warning, 2 error, 3 success
  friend bool operator==(const PageFacts&, const PageFacts&) = default;
};

// The application's row of buttons under the title bar.
struct Strip {
  std::string title;
  std::vector<PageButton> buttons;
  friend bool operator==(const Strip&, const Strip&) = default;
};

// What a button on a hand-drawn page asks the application to do.
enum class PageAction : std::uint8_t { ImportTheme = 0, CheckForUpdates = 1 };

// Draws a field whose control is the custom one; true when it changed a value.
using CustomField = std::function<bool(Region&, const Field&, Values&)>;

// Filled by the application every frame and lent to the window.
struct PrefsEnv {
  std::optional<std::string> save_path;  // where OK and Apply save; none: the window saves nothing
  CustomField custom_field;              // empty: none
  std::vector<theme_picker::ThemeChoice> themes;
  std::vector<theme_picker::AccentChoice> accents;
  std::vector<commands::registry::Row> shortcut_rows;
  std::vector<PageFacts> facts;
  std::optional<sheets::UpdateFacts> updates;
  std::optional<agents::AgentsFacts> agents;
  std::optional<Strip> strip;
  Schema schema;
  sheets::Words words;
  bool can_import = false;
  bool internal = false;  // fields shown only internally show
  bool mac = false;       // fields hidden on the Mac are hidden
};

// Whether the field's condition holds in this environment; an unknown condition counts as
// hidden on the Mac.
bool field_shows(const Field& field, const PrefsEnv& env);

// The per-frame context every page drawer receives.
struct Cx {
  std::optional<PageAction> action;
  std::vector<std::string> changed;  // ids whose stored value changed this frame, in order
  std::optional<std::vector<std::string>> hits;  // present: only these fields are drawn
  std::optional<std::string> pressed;            // the fact-block button pressed this frame
  PrefsState& state;
  Values& values;
  const PrefsEnv& env;
  std::string page;                      // the page being drawn
  std::optional<std::string> highlight;  // the search result chosen with the keyboard
  double now = 0;
  bool show_all = false;      // with `hits`: the whole page matched, every field is drawn
  bool first_section = true;  // the next section drawn is the first on its page

  // A context with nothing recorded yet.
  Cx(PrefsState& state_ref, Values& values_ref, const PrefsEnv& env_ref, double now_seconds);

  // Stores through the schema's check; a change is noted in `changed`, a refusal dropped.
  void set(std::string_view key, Value value);
  // The schema has the field, it shows, and the search (if any) keeps it.
  bool shows(std::string_view key) const;
};

enum class PrefsOutcome : std::uint8_t { Saved = 0, Cancelled = 1, Applied = 2, Restored = 3, Nothing = 255 };

// One frame's result of the window.
struct PrefsResult {
  std::optional<PageAction> action;
  std::vector<std::string> changed;
  std::optional<std::string> strip_pressed;
  std::optional<std::string> pressed;
  PrefsOutcome outcome = PrefsOutcome::Nothing;
};

// The pages the page list shows, in display order: the hand-drawn pages, pages with a
// field that shows, and pages the application gives facts for.
std::vector<Page> shown_pages(std::span<const Page> pages, const PrefsEnv& env);

// Draws the window for one frame; draws nothing while the state is closed.
PrefsResult preferences(gui::Context& ctx, PrefsState& state, Values& values, const PrefsEnv& env);

// ---- the window's parts, also used by the pages and the search ----

// Which fields of a page a search keeps.
struct PageFilter {
  std::vector<std::string> fields;
  bool whole_page = false;  // the page itself matched: every field is drawn
};

// The title bar; true when its close button was pressed.
bool title_bar(Region& ui, Cx& cx, std::string_view title);
// The strip under the title bar; the id of the button pressed.
std::optional<std::string> strip(Region& ui, const Strip& strip);
// The page list and the page area.
void body(Region& ui, Cx& cx, std::span<const Page> pages);
// The page list inside `list`, the inset list rectangle.
void sidebar(Region& ui, std::span<const Page> pages, const theme::Tokens& tokens, const gui::Rect& list,
             bool searching, PrefsState& state);
// One page's body (no header), filtered by a search when `filter` is given.
void draw_page(Region& ui, Cx& cx, const Page& page, const std::optional<PageFilter>& filter);
// The page's title and summary.
void page_header(Region& ui, const Page& page);
// One fact block; a pressed button's id goes to `cx.pressed`.
void page_facts(Region& ui, Cx& cx, const PageFacts& facts);
// Saves to `save_path` when there is one; false (with the error noted) when it fails.
bool press(const std::optional<std::string>& save_path, const Values& values, PrefsState& state);

namespace prefs_detail {

// What the window's footer and title bar reported this frame.
struct Reply {
  panel::Action action = panel::Action::None;
  bool close = false;    // the title bar's close button
  bool restore = false;  // "Restore page defaults"
};

// Acts on the reply (OK, Apply, Cancel, close, Restore) and answers the outcome; the ids
// in `cx.changed` occur once each afterwards unless a save failed or nothing happened.
PrefsOutcome respond(Cx& cx, const Reply& reply);
// Keeps the first occurrence of each id, in order.
void first_occurrences(std::vector<std::string>& ids);
// Restoring is possible: the page has a field that shows.
bool can_restore(const PrefsEnv& env, std::string_view page);
// The body's height on a screen this tall.
float body_height(const theme::Tokens& tokens, float screen_height);
// The page list's width in a body this wide.
float list_width(float body_width);

}  // namespace prefs_detail

}  // namespace zorl::ui::prefs
