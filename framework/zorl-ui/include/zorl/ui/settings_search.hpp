// The preferences window's settings search: the search box, the keyboard handling that
// runs before anything is drawn, the hits and the results shown instead of a page, and
// what the search needs of the fields: a field with the keyboard focus notes it, so that
// the search leaves the typed keys to the field.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/product/prefs.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::settings_search {

// "zorl_settings_key_sink": the pass in which a field last held the focus.
WidgetId key_sink_id();
// Stores this pass as the key sink's; a field calls it in every pass it holds the focus.
void note_key_sink(gui::Context& ctx);
// Whether a note of this pass or the one before stands: the search then types nothing.
bool keys_taken_by_field(const gui::Context& ctx);

}  // namespace zorl::ui::settings_search

namespace zorl::ui::prefs {

struct Cx;
struct PrefsEnv;

// The search box's id: the window's ("zorl_preferences") with the salt "search".
WidgetId search_box_id();

// One result the keyboard walks: (page id, field id).
using FlatHit = std::pair<std::string, std::string>;
// Every hit's field ids in order, each with its page; a page hit without fields gives none.
std::vector<FlatHit> flat_hits(std::span<const product::prefs::PageHits> hits);

// The schema's hits for the query kept to the listed pages and the shown fields; a hit
// left without fields stays only when its page matched.
std::vector<product::prefs::PageHits> search_hits(std::string_view query, const PrefsEnv& env,
                                                  std::span<const product::prefs::Page> pages);

// Every frame, first in the window's content: Ctrl+F, typing to search, and while a
// search is active Down, Up, Enter and Escape; the keys it handles are taken from the
// frame's input.
void drive_search(Region& area, Cx& cx, std::span<const product::prefs::Page> pages);

// The search box in the title bar's reserved rectangle (230 points by an icon button).
void search_field(Region& area, Cx& cx, const gui::Rect& box);

// The results in the page area while a search is active: per hit a link to its page and
// the page drawn with only the matching fields; a line saying so when nothing matches.
void results(Region& area, Cx& cx, std::span<const product::prefs::Page> pages);

}  // namespace zorl::ui::prefs
