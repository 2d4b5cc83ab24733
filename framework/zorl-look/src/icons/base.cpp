/*
 * Holds the base icon set that lookups fall back to: a table of font glyphs and painters, a table
 * of aliases, and the key symbols for shortcut texts. The tables are compile-time constants, and
 * SET refers to them without copying. The painters at the end adapt the drawing functions of
 * glyphs to the common painter signature: they derive a centre and a grid unit from the rectangle
 * and pass these on with the figure's name or kind.
 */
#include "zorl/look/icons/base.hpp"

#include <array>

#include "zorl/look/glyphs.hpp"

namespace zorl::look::icons::base {

namespace {

// G and P are constexpr so that the whole table, including the painters' addresses, is a constant
// and needs no initialisation at start-up.
constexpr Entry G(std::string_view id, char32_t ch) { return {id, Glyph{ch}}; }
constexpr Entry P(std::string_view id, PaintFn paint) { return {id, Painted{paint}}; }

// The font's glyph ranges are computed from this table, so a new glyph entry is covered without a
// second list to maintain. The order of rows carries no meaning for lookups by id. If two rows
// share a character, the reverse lookup by glyph answers with the id that sorts first.
constexpr std::array entry_table{
  G("chevron", 0xE136), G("chevron_up", 0xE13C), G("chevron_left", 0xE138), G("chevron_right", 0xE13A),
  G("close", 0xE4F6), G("search", 0xE30C), G("eye", 0xE220), G("suppress", 0xE224), G("error", 0xE4F8),
  G("warning", 0xE4E0), G("warning_circle", 0xE4E2), G("info", 0xE2CE), G("help", 0xE3E8), G("check", 0xE182),
  G("check_circle", 0xE184), G("settings", 0xE272), G("settings_profile", 0xE4CC), G("sliders", 0xE434),
  G("plus", 0xE3D4), G("minus", 0xE32A), G("dots", 0xE1FE), G("shield", 0xE40A), G("folder", 0xE24A),
  G("folder_open", 0xE256), G("folder_dashed", 0xE8F8), G("delete", 0xE4A6), G("copy", 0xE1CA), G("paste", 0xE196),
  G("cut", 0xEAE0), G("export", 0xEAF0), G("import", 0xE010), G("download", 0xE20C), G("undo", 0xE08A),
  G("redo", 0xE08C), G("home", 0xE2C2), G("save", 0xE248), G("new", 0xE236), G("documents", 0xE710),
  G("list", 0xE2F0), G("list_bullets", 0xE2F2), G("grid", 0xE296), G("bug_report", 0xE5F4), G("donate", 0xE2A8),
  G("support", 0xE63A), G("refresh", 0xE094), G("reset", 0xE096), G("history", 0xE1A0), G("hourglass", 0xE2B2),
  G("send", 0xE396), G("rename", 0xE3B4), G("filter", 0xE266), G("star", 0xE46A), G("lock", 0xE2FA),
  G("unlock", 0xE306), G("sun", 0xE472), G("moon", 0xE330), G("inspect", 0xE238), G("prefs_appearance", 0xE6C8),
  G("prefs_layout", 0xE6D6), G("prefs_navigation", 0xE332), G("prefs_shortcuts", 0xE2D8), G("prefs_agents", 0xE762),
  G("prefs_updates", 0xE1AC), G("prefs_privacy", 0xE40C), G("play", 0xE3D0), G("pause", 0xE39E), G("stop", 0xE46C),
  G("skip_back", 0xE5A4), G("skip_forward", 0xE5A6), G("fit", 0xE0A2), G("fit_width", 0xE534),
  G("fit_content", 0xE626), G("fit_selection", 0xE69A), G("previous_view", 0xE024), G("corners_out", 0xE1D0),
  G("zoom_in", 0xE310), G("zoom_out", 0xE30E), G("cursor", 0xE1DC), G("pan", 0xE57C), G("hand_palm", 0xE57E),
  G("text", 0xE48A), G("nodes", 0xEE64), G("pen", 0xE3AA), G("bezier", 0xEB00), G("line_segment", 0xE6D2),
  G("crosshair", 0xE1D6), G("target", 0xE47C), G("select_all", 0xE746), G("magnet", 0xE680), G("ruler", 0xE6B8),
  G("magic_wand", 0xE6B6), G("sparkle", 0xE6A2), G("flip_horizontal", 0xED6A), G("flip_vertical", 0xED6C),
  G("rotate_left", 0xE038), G("rotate_right", 0xE036), G("arrow_up", 0xE08E), G("arrow_down", 0xE03E),
  G("arrow_line_up", 0xE066), G("arrow_line_down", 0xE05C), G("align_left", 0xE50E),
  G("align_center_horizontal", 0xE50A), G("align_right", 0xE510), G("align_top", 0xE512),
  G("align_center_vertical", 0xE50C), G("align_bottom", 0xE506), G("intersect", 0xE2D2), G("unite", 0xE87E),
  G("subtract", 0xEBD6), G("exclude", 0xE882), G("link", 0xE2E2), G("link_break", 0xE2E4), G("branch", 0xE278),
  G("stack", 0xE466), G("rectangle", 0xE3F0), G("square", 0xE45E), G("circle", 0xE18A), G("hexagon", 0xE2AE),
  G("polygon", 0xE6D0), G("shapes", 0xEC5E), G("squares_four", 0xE464), G("image", 0xE2CA), G("printer", 0xE3DC),
  G("path", 0xE39C), G("hash", 0xE2A2), G("needle", 0xE82E), G("seal", 0xE604), G("users", 0xE4D6),
  G("thermometer", 0xE5C6), G("baseball_cap", 0xEA28), G("t_shirt", 0xE670), G("drop_half", 0xE566),
  G("flag", 0xE244), G("flag_checkered", 0xEA38), G("cube", 0xE1DA), G("cylinder", 0xE8FC), G("spiral", 0xE9FA),
  G("wave", 0xEAA0), G("wrench", 0xE5D4),
  P("transport_first", transport_first), P("transport_back", transport_back),
  P("transport_forward", transport_forward), P("transport_last", transport_last),
  P("transport_play", transport_play), P("transport_pause", transport_pause),
  P("caption_minimize", caption_minimize), P("caption_maximize", caption_maximize),
  P("caption_restore", caption_restore), P("caption_close", caption_close), P("badge_lock", badge_lock),
  P("badge_pin", badge_pin), P("pin", pin), P("unpin", unpin), P("cross", cross), P("breadcrumb", breadcrumb),
};

// A target must be the id of an entry, not another alias, because aliases are not followed
// further. An alias also outranks a base entry of the same name, so giving it an existing id would
// hide that entry. Note that "restore" leads to the "reset" glyph, while the window button has its
// own id, "caption_restore".
constexpr std::array alias_table{
    Alias{"zoom", "search"},           Alias{"menu", "list"},           Alias{"open", "folder_open"},
    Alias{"restore", "reset"},         Alias{"update", "refresh"},      Alias{"report", "bug_report"},
    Alias{"prefs_general", "sliders"}, Alias{"chevron_down", "chevron"},
};

// The first character is the one found in shortcut texts, the second its counterpart in the icon
// font. These glyphs have no row in entry_table, which is why icon_ranges adds them separately.
constexpr std::array key_table{
    KeySymbol{U'\u2318', U'\uE1C4'},  // command
    KeySymbol{U'\u2325', U'\uE8A8'},  // option
    KeySymbol{U'\u2303', U'\uECA6'},  // control
    KeySymbol{U'\u21E7', U'\uE52E'},  // shift
};

// The centre of a rectangle and the length of one grid unit in it. For a rectangle from (0, 0) to
// (24, 32) that is (12, 16) and 1.5; the figure is centred along the longer side.
struct Frame {
  gui::Vec2 c;
  float s;
};
Frame frame_of(const gui::Rect& r) { return {gui::centre_of(r), glyphs::unit_of(r)}; }

// The caption buttons' stroke is one grid unit wide.
void caption(gui::Painter& p, const gui::Rect& r, Color ink, int kind, bool restored) {
  const Frame f = frame_of(r);
  // The unit goes in twice, as stroke width and as scale, because paint_glyph_scaled does not
  // scale the stroke itself.
  glyphs::paint_glyph_scaled(p, kind, restored, f.c, {f.s, ink}, f.s);
}

// The name has to be one that transport_glyph_scaled compares with, as anything else is drawn as
// "last".
void transport(gui::Painter& p, const gui::Rect& r, Color ink, std::string_view name) {
  const Frame f = frame_of(r);
  glyphs::transport_glyph_scaled(p, f.c, name, ink, f.s);
}

void badge(gui::Painter& p, const gui::Rect& r, Color ink, std::string_view name) {
  const Frame f = frame_of(r);
  // The badge's box is 10 by 12 units around the centre: a 16 by 16 rectangle at the origin gives
  // the box from (3, 2) to (13, 14). badge_scaled places its parts relative to these edges, so
  // changing the box also changes the badge's proportions.
  const gui::Rect box{{f.c.x - 5 * f.s, f.c.y - 6 * f.s}, {f.c.x + 5 * f.s, f.c.y + 6 * f.s}};
  glyphs::badge_scaled(p, box, name, ink, f.s);
}

}  // namespace

// The spans view constants with static storage, so callers may keep them for the life of the
// program.
std::span<const Entry> entries() { return entry_table; }
std::span<const Alias> aliases() { return alias_table; }
std::span<const KeySymbol> key_symbols() { return key_table; }

// constinit makes the compiler reject any change that would need initialisation at run time, so
// the set can already be used by the initialisers of other static objects. constexpr is not
// possible because the class has a destructor that is not constexpr. The lookup maps are still
// built on first use.
constinit const IconSet SET{entry_table, alias_table};

// A PaintFn is a plain function pointer and cannot carry a kind or name, so each painted id needs
// a function of its own that fixes these arguments. For the captions, kind 0 is the bar, 1 the
// square or the restored pair, and 2 the cross.
void caption_minimize(gui::Painter& p, const gui::Rect& r, Color ink) { caption(p, r, ink, 0, false); }
void caption_maximize(gui::Painter& p, const gui::Rect& r, Color ink) { caption(p, r, ink, 1, false); }
void caption_restore(gui::Painter& p, const gui::Rect& r, Color ink) { caption(p, r, ink, 1, true); }
void caption_close(gui::Painter& p, const gui::Rect& r, Color ink) { caption(p, r, ink, 2, false); }
void transport_first(gui::Painter& p, const gui::Rect& r, Color ink) { transport(p, r, ink, "first"); }
void transport_back(gui::Painter& p, const gui::Rect& r, Color ink) { transport(p, r, ink, "back"); }
void transport_play(gui::Painter& p, const gui::Rect& r, Color ink) { transport(p, r, ink, "play"); }
void transport_pause(gui::Painter& p, const gui::Rect& r, Color ink) { transport(p, r, ink, "pause"); }
void transport_forward(gui::Painter& p, const gui::Rect& r, Color ink) { transport(p, r, ink, "forward"); }
// "last" has no comparison of its own in transport_glyph_scaled; it is drawn by the final branch.
void transport_last(gui::Painter& p, const gui::Rect& r, Color ink) { transport(p, r, ink, "last"); }
// pin_icon_scaled finds the centre from the rectangle itself, so just the unit is taken from the
// frame.
void pin(gui::Painter& p, const gui::Rect& r, Color ink) { glyphs::pin_icon_scaled(p, r, true, ink, frame_of(r).s); }
void unpin(gui::Painter& p, const gui::Rect& r, Color ink) { glyphs::pin_icon_scaled(p, r, false, ink, frame_of(r).s); }
void badge_lock(gui::Painter& p, const gui::Rect& r, Color ink) { badge(p, r, ink, "lock"); }
void badge_pin(gui::Painter& p, const gui::Rect& r, Color ink) { badge(p, r, ink, "pin"); }

void cross(gui::Painter& p, const gui::Rect& r, Color ink) {
  const Frame f = frame_of(r);
  // The inset is made here because glyphs::cross fills the rectangle it gets. In a 16 by 16
  // rectangle at the origin the lines join the corners of the square from (3, 3) to (13, 13), one
  // unit wide, which matches the figure of caption_close.
  glyphs::cross(p, {{f.c.x - 5 * f.s, f.c.y - 5 * f.s}, {f.c.x + 5 * f.s, f.c.y + 5 * f.s}}, {f.s, ink});
}

void breadcrumb(gui::Painter& p, const gui::Rect& r, Color ink) {
  const Frame f = frame_of(r);
  // The arrow takes up 3 by 6 units in the middle of the grid, so it looks much smaller than the
  // other icons in the same rectangle.
  glyphs::breadcrumb_scaled(p, f.c, ink, f.s);
}

}  // namespace zorl::look::icons::base
