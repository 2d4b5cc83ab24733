/*
 * Resolves icon ids to glyphs of the icon font or to paint functions, and draws them. A set builds
 * its id map on first use and its glyph-to-name map after that, each under its own once flag, so
 * later calls only read. `install` keeps a pointer to a set in the context's memory and widens the
 * icon font's ranges; the functions that paint by id take that set, or else the base set, resolve
 * the id and end in `draw`. Each resolution also passes through the per-thread audit, and an
 * unknown id yields the placeholder painting rather than an error.
 */
#include "zorl/look/icons/icons.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "zorl/core/numeric.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/theme/tokens.hpp"

namespace zorl::look::icons {

IconSet::~IconSet() = default;

namespace {

// A linear scan in table order: the first entry with the id is returned, as a pointer into the
// caller's table, and null means there is none.
const Entry* find_entry(std::span<const Entry> list, std::string_view id) {
  for (const Entry& e : list) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

// An alias's target among the product entries first, then the base entries.
const Entry* target_of(std::span<const Entry> product, std::span<const Entry> base, std::string_view target) {
  const Entry* e = find_entry(product, target);
  return e != nullptr ? e : find_entry(base, target);
}

}  // namespace

Resolved placeholder_resolved() { return {Painted{placeholder}, "placeholder", true}; }

// Later insertions overwrite earlier ones, so the order of the loops is the precedence: base
// entries, aliases, product entries, product aliases. Targets are looked up in the entry tables,
// not in the map being filled, so an alias of an alias finds nothing. An alias without a target is
// left out; its id then resolves to what an earlier loop put there, or to the placeholder.
const IconSet::Maps& IconSet::maps() const {
  std::call_once(ids_once_, [this] {
    auto m = std::make_unique<Maps>();
    for (const Entry& e : base_) m->ids.insert_or_assign(e.id, Resolved{e.icon, e.id, false});
    for (const Alias& a : aliases_) {
      if (find_entry(product_, a.alias) != nullptr) continue;
      if (const Entry* t = target_of(product_, base_, a.target)) m->ids.insert_or_assign(a.alias, Resolved{t->icon, t->id, false});
    }
    for (const Entry& e : product_) m->ids.insert_or_assign(e.id, Resolved{e.icon, e.id, false});
    for (const Alias& a : product_aliases_) {
      if (const Entry* t = target_of(product_, base_, a.target)) m->ids.insert_or_assign(a.alias, Resolved{t->icon, t->id, false});
    }
    // Moved in only when filled: if building throws, `maps_` stays unset and `call_once` lets the
    // next caller try again.
    maps_ = std::move(m);
  });
  return *maps_;
}

const IconSet::Maps& IconSet::glyph_maps() const {
  const Maps& m = maps();
  // This needs a flag of its own: `master_ids` calls `maps` again, and `ids_once_` must have
  // finished by then, as a `call_once` may not re-enter itself.
  std::call_once(glyphs_once_, [&] {
    // Built only here, after the id map, and never touched again: readers see it whole.
    auto& glyphs = maps_->glyphs;
    for (std::string_view id : master_ids()) {
      const Resolved& r = m.ids.at(id);
      // Ids come sorted and `try_emplace` keeps the first, so a code point shared by `path` and
      // `stitch_run` is named `path`.
      if (const auto* g = std::get_if<Glyph>(&r.icon)) glyphs.try_emplace(g->ch, id);
    }
  });
  return m;
}

Resolved IconSet::resolve(std::string_view id) const {
  const Maps& m = maps();
  const auto it = m.ids.find(id);
  const Resolved out = it == m.ids.end() ? placeholder_resolved() : it->second;
  audit::record(id, out);
  return out;
}

// An alias is stored with its target's id as master, which differs from its own key, so only
// entries pass. The sort makes the result independent of the map's order.
std::vector<std::string_view> IconSet::master_ids() const {
  std::vector<std::string_view> out;
  for (const auto& [id, r] : maps().ids) {
    if (r.master == id) out.push_back(id);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string_view IconSet::glyph_name(std::string_view text) const {
  if (text.empty()) return "placeholder";
  // `checked` stays empty for valid text, which is then read in place without a copy. Only the
  // first code point counts, and the name returned never points into `checked`.
  const std::string checked = core::utf8::valid(text) ? std::string() : core::utf8::lossy(text);
  const std::string_view t = checked.empty() ? text : std::string_view(checked);
  std::size_t pos = 0;
  const char32_t first = core::utf8::next(t, pos);
  const Maps& m = glyph_maps();
  const auto it = m.glyphs.find(first);
  return it == m.glyphs.end() ? std::string_view("placeholder") : it->second;
}

// ---- the installed set ----

gui::WidgetId installed_id() { return gui::WidgetId::named("zorl_icon_set"); }

// Keeps the address, not a copy, so the set must outlive its use by the context. If the icon font
// is not registered yet, the call ends after that and extends no ranges.
void install(gui::Context& ctx, const IconSet& set) {
  ctx.memory().lasting<const IconSet*>(installed_id()) = &set;
  // The icon font bakes only the code points sets use; a product's own glyphs join them.
  gui::FontDefinitions defs = ctx.fonts().definitions();
  const auto font = defs.fonts.find(fonts::icon_key);
  if (font == defs.fonts.end()) return;
  std::set<char32_t> points;
  for (const gui::GlyphRange& r : font->second.ranges) {
    // Takes at most 65536 points from a range, which also ends the loop for a range whose last
    // value is the largest a char32_t holds.
    for (char32_t c = r.first; c <= r.last && c - r.first < 0x10000; ++c) points.insert(c);
  }
  bool grew = false;
  for (const std::span<const Entry> list : {set.base(), set.product()}) {
    for (const Entry& e : list) {
      if (const auto* g = std::get_if<Glyph>(&e.icon)) grew |= points.insert(g->ch).second;
    }
  }
  // Without a new code point the definitions stay untouched, so installing the base set over its
  // own ranges changes nothing.
  if (!grew) return;
  font->second.ranges.clear();
  // The points are written back as ranges of one code point each, in ascending order and without
  // duplicates.
  for (char32_t c : points) font->second.ranges.push_back({c, c});
  (void)ctx.fonts().set_definitions(std::move(defs));  // the same families, so it cannot fail
}

const IconSet* installed(const gui::Context& ctx) {
  const IconSet* const* set = ctx.memory().find_temp<const IconSet*>(installed_id());
  return set != nullptr ? *set : nullptr;
}

const IconSet& in_use(const gui::Context& ctx) {
  const IconSet* set = installed(ctx);
  return set != nullptr ? *set : base::SET;
}

// ---- key symbols ----

std::string_view key_glyphs(std::string_view text, std::string& storage) {
  // Gives 0 for a character without a replacement, so 0 can serve as "keep it" below.
  const auto replacement = [](char32_t c) -> char32_t {
    for (const base::KeySymbol& k : base::key_symbols()) {
      if (k.symbol == c) return k.glyph;
    }
    return 0;
  };
  // The result views either `text` itself or `storage`, so both must stay alive and unchanged
  // while it is used, and `text` must not be a view of `storage`, which is cleared before the
  // copy. Invalid UTF-8 comes back as it is.
  if (!core::utf8::valid(text)) return text;
  bool any = false;
  for (std::size_t pos = 0; pos < text.size() && !any;) any = replacement(core::utf8::next(text, pos)) != 0;
  if (!any) return text;
  storage.clear();
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = core::utf8::next(text, pos);
    const char32_t r = replacement(c);
    core::utf8::append(storage, r != 0 ? r : c);
  }
  return storage;
}

// ---- drawing ----

void draw(gui::Context& ctx, gui::Painter& painter, const gui::Rect& rect, const Icon& icon, Color ink, Mirror mirror) {
  const gui::Vec2 size = gui::size_of(rect);
  // A height that is not a number means "no height given", and the width is the side. The test
  // below is written as a negation so that a side that is not a number is refused along with zero
  // and negative ones.
  const float side = std::isnan(size.y) ? size.x : std::fmin(size.x, size.y);
  if (!(side > 0) || !std::isfinite(side)) return;
  const bool vertical = mirror == Mirror::Vertical;

  if (const auto* p = std::get_if<Painted>(&icon)) {
    if (p->paint == nullptr) return;
    if (mirror == Mirror::None) {
      p->paint(painter, rect, ink);
      return;
    }
    const gui::Vec2 c = gui::centre_of(rect);
    const gui::PaintMark mark = painter.mark();
    p->paint(painter, rect, ink);
    // Reflects what was painted since the mark, so the mark has to be taken before the paint call.
    painter.reflect_since(mark, vertical ? c.y : c.x, vertical);
    return;
  }

  const Glyph& g = std::get<Glyph>(icon);
  if (!ctx.fonts().has_family(fonts::icon_family_name)) return;
  std::string text;
  core::utf8::append(text, g.ch);
  gui::TextFormat format;
  format.font = {side, std::string(fonts::icon_family_name)};
  const auto galley = gui::layout(ctx, text, format);
  const gui::Vec2 box = galley->size();
  const float ppp = ctx.pixels_per_point();
  const gui::Vec2 centre = gui::centre_of(rect);
  // Rounds to whole physical pixels: at 1.5 pixels per point, 10.2 becomes 15.3, then 15, then 10.
  const auto snap = [&](float v) { return std::round(v * ppp) / ppp; };
  const gui::Vec2 at{snap(centre.x - box.x / 2), snap(centre.y - box.y / 2)};
  if (mirror == Mirror::None) {
    painter.text(at, galley, ink);
    return;
  }
  const gui::PaintMark mark = painter.mark();
  painter.text(at, galley, ink);
  // The axis is the centre of the snapped box, not of the rectangle. The box thus maps onto itself
  // and stays on the pixel grid.
  painter.reflect_since(mark, vertical ? at.y + box.y / 2 : at.x + box.x / 2, vertical);
}

void paint(const Icon& icon, gui::Context& ctx, gui::Painter& painter, const gui::Rect& rect, Color ink) {
  draw(ctx, painter, rect, icon, ink, Mirror::None);
}

void paint_ink(gui::Region& region, const gui::Rect& rect, std::string_view id, Color ink) {
  draw(region.ctx(), region.painter(), rect, in_use(region.ctx()).resolve(id).icon, ink, Mirror::None);
}

void paint_ink_mirrored(gui::Region& region, const gui::Rect& rect, std::string_view id, Color ink) {
  draw(region.ctx(), region.painter(), rect, in_use(region.ctx()).resolve(id).icon, ink, Mirror::Horizontal);
}

// Scales all four channels, alpha included, and adds 0.5 so that the truncating conversion rounds:
// 51 at opacity 0.5 gives 25.5 + 0.5 = 26.
Color icon_ink(Color icon, float opacity) {
  // Not a number counts as 0; the conversion saturates.
  const float t = std::fmin(std::fmax(opacity, 0.0f), 1.0f);
  const auto channel = [&](std::uint8_t c) { return core::saturate_cast<std::uint8_t>(static_cast<float>(c) * t + 0.5f); };
  return {channel(icon.r), channel(icon.g), channel(icon.b), channel(icon.a)};
}

void paint_icon(gui::Region& region, const gui::Rect& rect, std::string_view id, float opacity) {
  paint_ink(region, rect, id, icon_ink(theme::Tokens::get().icon, opacity));
}

// A square of 0.6 of the side around the centre, with its rising diagonal. For 16 by 16 at the
// origin, `half` is 4.8 and the square runs from 3.2 to 12.8. Sides of zero or less are not
// checked here; `draw` turns them away first.
void placeholder(gui::Painter& painter, const gui::Rect& rect, Color ink) {
  const gui::Vec2 size = gui::size_of(rect);
  const float side = std::isnan(size.y) ? size.x : std::fmin(size.x, size.y);
  const float unit = side / 16.0f;
  const gui::Vec2 c = gui::centre_of(rect);
  const float half = 0.3f * side;
  const gui::Rect square{{c.x - half, c.y - half}, {c.x + half, c.y + half}};
  const gui::Stroke stroke{unit, ink};
  painter.rect_stroke(square, gui::CornerRadii::same(static_cast<float>(core::saturate_round<std::uint8_t>(unit))), stroke,
                      gui::StrokeKind::Middle);
  painter.line_segment({square.min.x, square.max.y}, {square.max.x, square.min.y}, stroke.width, stroke.color);
}

// ---- audit ----

namespace audit {
namespace {
// Each thread has its own switch and its own records, so no lock is needed and one thread does not
// see another's requests.
thread_local bool on = false;
thread_local std::map<std::string, Record, std::less<>> recorded;
}  // namespace

void set_enabled(bool value) { on = value; }
bool enabled() { return on; }
void record(std::string_view id, const Resolved& resolved) {
  // The first request for an id stays, even if another set later resolves it differently. The
  // strings are copied, so a record does not depend on the caller's id.
  if (!on || recorded.contains(id)) return;
  recorded.emplace(std::string(id), Record{std::string(id), std::string(resolved.master), resolved.fallback});
}
const std::map<std::string, Record, std::less<>>& records() { return recorded; }
void clear() { recorded.clear(); }
}  // namespace audit

}  // namespace zorl::look::icons
