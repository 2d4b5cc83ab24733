// Icon sets: every interface icon is named by a short lower-snake-case id and is either
// one character of the icon font or a painter function. A set maps ids (and aliases) to
// icons; an application installs its own in the context, and lookups fall back to the
// framework's base set. Drawing by id, mirrored or not, and the placeholder for an
// unknown id are here too.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"

namespace zorl::look::icons {

using theme::Color;

// Draws an icon into a rectangle in an ink.
using PaintFn = void (*)(gui::Painter& painter, const gui::Rect& rect, Color ink);

struct Glyph {
  char32_t ch = 0;  // a code point of the icon font (private-use area)
  friend constexpr bool operator==(const Glyph&, const Glyph&) = default;
};
struct Painted {
  PaintFn paint = nullptr;
  friend constexpr bool operator==(const Painted&, const Painted&) = default;
};
using Icon = std::variant<Glyph, Painted>;

struct Entry {
  std::string_view id;
  Icon icon;
};
struct Alias {
  std::string_view alias;
  std::string_view target;
};

// What a lookup answers: the icon, the id of the entry that supplied it (the target of
// an alias) and whether it is the placeholder.
struct Resolved {
  Icon icon;
  std::string_view master;
  bool fallback = false;
  friend bool operator==(const Resolved&, const Resolved&) = default;
};

// The placeholder: the placeholder painter under the master id "placeholder".
Resolved placeholder_resolved();

// A constant set, shared by all threads. Its lists never change; the id map and the
// glyph map are built once each, by the first caller that needs them.
class IconSet {
 public:
  constexpr IconSet(std::span<const Entry> base, std::span<const Alias> aliases, std::span<const Entry> product = {},
                    std::span<const Alias> product_aliases = {})
      : base_(base), aliases_(aliases), product_(product), product_aliases_(product_aliases) {}
  IconSet(const IconSet&) = delete;
  IconSet& operator=(const IconSet&) = delete;
  ~IconSet();

  // The entry for the id (exact, case-sensitive), or the placeholder. Precedence, highest
  // first: product alias, product entry, alias, base entry; an alias never points
  // through another alias.
  Resolved resolve(std::string_view id) const;
  // Every id that is its own master (no alias), ascending by bytes.
  std::vector<std::string_view> master_ids() const;
  // The master id whose glyph is the first character of the text, or "placeholder".
  // When two entries share a character, the id that sorts first wins.
  std::string_view glyph_name(std::string_view text) const;

  std::span<const Entry> base() const { return base_; }
  std::span<const Entry> product() const { return product_; }

 private:
  struct Maps {
    std::unordered_map<std::string_view, Resolved> ids;
    std::unordered_map<char32_t, std::string_view> glyphs;
  };
  const Maps& maps() const;
  const Maps& glyph_maps() const;

  std::span<const Entry> base_;
  std::span<const Alias> aliases_;
  std::span<const Entry> product_;
  std::span<const Alias> product_aliases_;
  mutable std::once_flag ids_once_;
  mutable std::once_flag glyphs_once_;
  mutable std::unique_ptr<Maps> maps_;
};

// ---- the installed set ----

// The context's memory id of the installed set ("zorl_icon_set").
gui::WidgetId installed_id();
// Stores the set (a reference to a static set) in the context, replacing an earlier one.
// The icon font's baked code points grow by the set's glyphs when it has glyphs the base
// set has not.
void install(gui::Context& ctx, const IconSet& set);
// The installed set, or none.
const IconSet* installed(const gui::Context& ctx);
// The installed set, or the base set.
const IconSet& in_use(const gui::Context& ctx);

// ---- key symbols in shortcut texts ----

// The text with ⌘, ⌥, ⌃ and ⇧ replaced by their icon-font characters. Without any of
// them the answer is the text itself (no copy); otherwise it lies in `storage`.
std::string_view key_glyphs(std::string_view text, std::string& storage);

// ---- drawing ----

enum class Mirror : std::uint8_t { None = 0, Vertical = 1, Horizontal = 2 };

// Draws an icon into the rectangle, on the side of its shorter side. A glyph is laid out
// in "zorl-icons" at that size, centred and snapped to physical pixels (nothing before the
// icon font is installed); a painted icon runs its painter. Mirrored painted icons are
// reflected about the rectangle's centre, glyphs about the centre of their laid-out box.
void draw(gui::Context& ctx, gui::Painter& painter, const gui::Rect& rect, const Icon& icon, Color ink,
          Mirror mirror = Mirror::None);
// `draw` with no mirror.
void paint(const Icon& icon, gui::Context& ctx, gui::Painter& painter, const gui::Rect& rect, Color ink);

// Looks the id up in the installed set (or the base set) and draws it in the ink.
void paint_ink(gui::Region& region, const gui::Rect& rect, std::string_view id, Color ink);
void paint_ink_mirrored(gui::Region& region, const gui::Rect& rect, std::string_view id, Color ink);
// The same in the `icon` colour of the tokens in force times the opacity (clamped to 0 … 1).
void paint_icon(gui::Region& region, const gui::Rect& rect, std::string_view id, float opacity);
// The ink `paint_icon` uses.
Color icon_ink(Color icon, float opacity);

// The icon of an id the set does not know: a square outline with a diagonal.
void placeholder(gui::Painter& painter, const gui::Rect& rect, Color ink);

// ---- the audit of requested ids (per thread, off unless switched on) ----

namespace audit {
struct Record {
  std::string requested;
  std::string master;
  bool fallback = false;
  friend bool operator==(const Record&, const Record&) = default;
};
void set_enabled(bool on);
bool enabled();
// Records the first request of an id while the thread's audit is on.
void record(std::string_view id, const Resolved& resolved);
const std::map<std::string, Record, std::less<>>& records();
void clear();
}  // namespace audit

}  // namespace zorl::look::icons
