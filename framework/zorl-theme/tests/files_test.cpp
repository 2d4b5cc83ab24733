/*
 * Checks the readers and the writer for the tables of a theme: colours, radii, borders, icon
 * palette and tabs. parse_layer checks parsed JSON and gives either a ThemeLayer, which holds
 * colours, borders and icon colours as the JSON they were written in, or an error message;
 * write_layer puts a layer back into JSON. parse_borders and parse_icon_palette turn their tables
 * into finished colours and widths, while parse_tabs also depends on a table of known tabs. keys
 * and slot tie the colour names of a file to the members of Tokens. Many tests are tables of JSON
 * text with the expected message.
 */
#include "zorl/theme/files.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "zorl/core/json.hpp"

namespace zorl::theme::files {
namespace files_test {
namespace {

using core::json::Value;

// The readers take parsed JSON, so repeated keys are settled here, before they run. value() needs
// text that parses.
Value json(const std::string& text) { return core::json::parse(text, core::json::Duplicates::KeepLast).value(); }

// An empty string stands for success, so a case that expects "" expects the layer to be accepted.
std::string message_of(const core::Result<ThemeLayer>& r) { return r ? "" : r.error().message; }

TEST(Keys, SeventyEightKeysEachNamingItsMember) {
  // The order of keys() is part of what is tested: the first, ninth and last entries are pinned,
  // and the size of the set shows that no name occurs twice.
  const auto& k = keys();
  ASSERT_EQ(k.size(), 78u);
  EXPECT_EQ(k.front(), "nav_hover");
  EXPECT_EQ(k[8], "app_bar");  // table order, not declared order
  EXPECT_EQ(k.back(), "card_fill");
  EXPECT_EQ(std::set<std::string_view>(k.begin(), k.end()).size(), 78u);

  // The keyed members of the record, from its own table: the two lists agree.
  std::set<std::string_view> members;
// `#name` turns the member's name into a string, so the set is built from the table that declares
// the record. A colour added to the record but not to keys(), or the reverse, fails the
// comparison.
#define ZORL_TEST_KEYED_(name, light, dark) members.insert(#name);
  ZORL_THEME_KEYED_COLORS(ZORL_TEST_KEYED_)
#undef ZORL_TEST_KEYED_
  EXPECT_EQ(members, std::set<std::string_view>(k.begin(), k.end()));

  // Each slot is the member of that name: writing through it changes exactly that member.
#define ZORL_TEST_SLOT_(name, l_, d_)                       \
  {                                                         \
    Tokens t = Tokens::light();                             \
    Color* s = slot(t, #name);                              \
    ASSERT_NE(s, nullptr) << #name;                         \
    *s = Color{1, 2, 3, 4};                                 \
    EXPECT_EQ(t.name, (Color{1, 2, 3, 4})) << #name;        \
    t.name = Tokens::light().name;                          \
    EXPECT_EQ(t, Tokens::light()) << #name;                 \
  }
  // Each name expands to a block with fresh light tokens. Writing through the slot must show up in
  // the member of that name, and once that member is restored the whole record must equal the
  // light palette, so a slot that points to a neighbour fails. The ASSERT stops the test before a
  // null slot is written through.
  ZORL_THEME_KEYED_COLORS(ZORL_TEST_SLOT_)
#undef ZORL_TEST_SLOT_

  Tokens t = Tokens::light();
  // Names must match exactly: a capital letter, a trailing space or an empty name finds nothing.
  // Real members without a colour key, such as `radius_sm` and `borders`, have no slot either.
  for (const char* none : {"fixed_01", "fixed_13", "fixed_25", "space_01", "radius_sm", "borders", "Accent",
                           "accent ", "", "icons.sheet", "icon_fill"}) {
    EXPECT_EQ(slot(t, none), nullptr) << none;
  }
  const Tokens& ct = t;
  // The const overload must return the address inside the same record, not that of a copy.
  EXPECT_EQ(slot(ct, "accent"), &t.accent);
}

TEST(Layer, ReadsColoursAndRadii) {
  struct Case {
    const char* json;
    const char* message;  // empty: accepted
  };
  // A root that is not an object reads as an empty layer, and foreign members such as `name` are
  // passed over. `icon_fill` is ignored even when its value is no colour. The shape of `colors`
  // and `radii` is checked before their entries, so `"radii": 4` is reported and the unknown
  // colour beside it is not. The value 4.0 is refused because it is not a JSON integer. Six radii
  // give the count message alone, without a word on the unknown `radius_xs`. Borders are reported
  // only when colours and radii have no messages.
  const Case cases[] = {
      {R"({})", ""},
      {R"([1, 2])", ""},
      {R"(7)", ""},
      {R"({"name": "x", "when": {}})", ""},
      {R"({"colors": {"accent": "#2678da", "icon_fill": 5}})", ""},
      {R"({"colors": {"accent": "#2678da", "axes_colour": "#000000", "icon_fill": "#fff"}})",
       "`axes_colour` is not a theme colour"},
      {R"({"colors": {"accent": ["#2678da", "#2678da"]}})", R"(`accent` must be a colour such as "#282828")"},
      {R"({"colors": {"panel": "#12"}})", R"(`panel` `"#12"` is not a colour such as "#282828")"},
      {R"({"colors": []})", "`colors` must be an object of colour names and values"},
      {R"({"colors": {"nope": 1}, "radii": 4})", "`radii` must be an object of radius names and values"},
      {R"({"radii": {"radius_sm": 32}})", ""},
      {R"({"radii": {"radius_sm": 33}})", "`radii.radius_sm` must be an integer from 0 to 32"},
      {R"({"radii": {"radius_md": -1}})", "`radii.radius_md` must be an integer from 0 to 32"},
      {R"({"radii": {"radius_lg": 2.5}})", "`radii.radius_lg` must be an integer from 0 to 32"},
      {R"({"radii": {"radius_xl": 4.0}})", "`radii.radius_xl` must be an integer from 0 to 32"},
      {R"({"radii": {"control_radius": "4"}})", "`radii.control_radius` must be an integer from 0 to 32"},
      {R"({"radii": {"radius_xs": 4}})", "`radii.radius_xs` is not a theme radius"},
      {R"({"radii": {"radius_sm": 1, "radius_md": 2, "radius_lg": 3, "radius_xl": 4, "control_radius": 5,
                     "radius_xs": 6}})",
       "`radii` has more than 5 entries"},
      // Colour messages first, in key order, then radius messages.
      {R"({"radii": {"radius_xs": 1}, "colors": {"zz": 1, "accent": 2}})",
       R"(`accent` must be a colour such as "#282828"; `zz` is not a theme colour; `radii.radius_xs` is not a theme radius)"},
      {R"({"colors": {"accent": "#2678da"}, "borders": {"frame": {"width": 1, "color": "#000000"}}})",
       "`borders.frame` is not a border role"},
      {R"({"colors": {"nope": 1}, "borders": {"frame": {}}})", "`nope` is not a theme colour"},
      {R"({"borders": []})", "`borders` must be an object of border roles"},
      {R"({"icon_palette": "x"})", "`icon_palette` must be an object of icon roles and ramps"},
      {R"({"icon_palette": {"Ink": "#000000"}})", "`icon_palette.Ink` is not an icon role or ramp name"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(parse_layer(json(c.json))), c.message) << c.json;
}

TEST(Layer, KeepsTheValuesAsWritten) {
  const auto layer = parse_layer(json(R"({"colors": {"accent": ["#2678da"], "icon_fill": "#ffffff",
      "panel": " #ffffff80 "}, "radii": {"radius_sm": 0, "control_radius": 32},
      "borders": {"primary": {"width": 1, "color": "#000000"}}, "icon_palette": {"ink": "#101010"}})"));
  ASSERT_TRUE(layer) << layer.error().message;
  // Three colours are written but two are kept, because `icon_fill` is dropped without an error.
  ASSERT_EQ(layer->colors.size(), 2u);
  EXPECT_EQ(layer->colors.at("accent").get(), json(R"(["#2678da"])"));
  // The spaces around the colour are accepted and also kept, since the layer stores the value as
  // it came and not a parsed colour.
  EXPECT_EQ(layer->colors.at("panel").get(), json(R"(" #ffffff80 ")"));
  EXPECT_EQ(layer->radii, (std::map<std::string, std::uint8_t>{{"control_radius", 32}, {"radius_sm", 0}}));
  EXPECT_EQ(layer->borders.at("primary").get(), json(R"({"width": 1, "color": "#000000"})"));
  EXPECT_EQ(layer->icon_palette.at("ink").get(), json(R"("#101010")"));
  EXPECT_FALSE(layer->empty());
  EXPECT_TRUE(parse_layer(json("{}"))->empty());
}

TEST(Layer, CollectsAtMostEightMessagesInKeyOrder) {
  // Written out of order: the messages follow byte order of the keys.
  std::string colours;
  // This gives ten unknown keys from `u_j` down to `u_a`, two more than are reported, so both the
  // sorting and the limit show in the result.
  for (char c : std::string("jihgfedcba")) {
    colours += std::string(colours.empty() ? "" : ", ") + "\"u_" + c + "\": \"#000000\"";
  }
  const auto r = parse_layer(json("{\"colors\": {" + colours + "}}"));
  ASSERT_FALSE(r);
  std::string expected;
  // Only `u_a` to `u_h` are named. The other two are left out with no hint that there were more.
  for (char c : std::string("abcdefgh")) {
    expected += std::string(expected.empty() ? "" : "; ") + "`u_" + c + "` is not a theme colour";
  }
  EXPECT_EQ(r.error().message, expected);
}

TEST(Layer, CountsColourEntriesBeforeDroppingIgnoredKeys) {
  // `icon_fill` and 512 further keys make 513 entries. Without the ignored key there would be
  // exactly 512, which is allowed, so the error shows that it is counted.
  std::string big = "{\"colors\": {\"icon_fill\": 0";
  for (int i = 0; i < 512; ++i) big += ", \"k" + std::to_string(i) + "\": 0";
  const auto r = parse_layer(json(big + "}}"));
  ASSERT_FALSE(r);
  // The count error stands alone: the unknown keys are not listed beside it.
  EXPECT_EQ(r.error().message, "`colors` has more than 512 entries");
}

TEST(Layer, ARepeatedKeyKeepsItsLastValue) {
  // The first values, "nope" and 99, would both be refused. They are gone before parse_layer runs,
  // because the parser keeps the last value of a repeated key.
  const auto r = parse_layer(json(R"({"colors": {"accent": "nope", "accent": "#123456"}, "radii": {"radius_sm": 99, "radius_sm": 3}})"));
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->colors.at("accent").get(), json(R"("#123456")"));
  EXPECT_EQ(r->radii.at("radius_sm"), 3);
}

TEST(Layer, WritesBackWhatItRead) {
  // The tables and the colours are written out of order here, so the fixed order of the output
  // cannot come from the input.
  const auto layer = parse_layer(json(R"({"icon_palette": {"solid": ["#010101", "#020202", "#030303"]},
      "radii": {"radius_md": 7}, "colors": {"text": "#000000", "accent": ["#2678da"]}})"));
  ASSERT_TRUE(layer);
  // `out` already has a member, and write_layer must add to the object without removing it.
  Value out = json(R"({"when": "dark"})");
  write_layer(out, *layer);
  // The tables follow the existing member as colours, radii and icon palette, with the colour keys
  // sorted, so "accent" comes before "text". The layer has no borders, and no empty `borders`
  // table is written.
  EXPECT_EQ(core::json::write(out, core::json::Layout::Compact),
            R"({"when":"dark","colors":{"accent":["#2678da"],"text":"#000000"},"radii":{"radius_md":7},)"
            R"("icon_palette":{"solid":["#010101","#020202","#030303"]}})");
  // Reading the output again must give an equal layer. The extra `when` does not disturb this, as
  // the reader passes over it.
  const auto again = parse_layer(out);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *layer);
  Value empty = Value::object();
  // An empty layer adds nothing at all, not even empty tables.
  write_layer(empty, ThemeLayer{});
  EXPECT_EQ(core::json::write(empty, core::json::Layout::Compact), "{}");
}

TEST(IconPalette, ChecksNamesCountsAndOpacity) {
  struct Case {
    std::string json;
    std::string message;
  };
  // Names may have up to 40 characters. This one has 41, and the accepted palette further down
  // uses one of exactly 40.
  const std::string long_name(41, 'a');
  std::string many = "{";
  // These 65 entries have valid names and colours, so only their number can be the reason for the
  // refusal.
  for (int i = 0; i < 65; ++i) many += std::string(i ? ", " : "") + "\"r" + std::to_string(i) + "\": \"#000000\"";
  many += "}";
  // A single colour is a role and a list is a ramp, which needs exactly three colours. Names take
  // lower-case letters, digits, `_` and `-`; a capital letter, a dot or an empty name is refused.
  // Colours with an alpha such as 50 are read correctly and then refused for not being opaque.
  const Case cases[] = {
      {R"({"ink": "#000000", "solid": ["#010101", "#020202", "#030303"], "passive-1": ["#000000"]})",
       R"(`icon_palette.passive-1` must be a list of 3 colours)"},
      {R"({"solid": ["#010101", "#02020250", "#030303"]})", "`icon_palette.solid` must use opaque colours"},
      {R"({"ink": "#00000050"})", "`icon_palette.ink` must use opaque colours"},
      {R"({"Ink": "#000000"})", "`icon_palette.Ink` is not an icon role or ramp name"},
      {"{\"" + long_name + "\": \"#000000\"}", "`icon_palette." + long_name + "` is not an icon role or ramp name"},
      {R"({"": "#000000"})", "`icon_palette.` is not an icon role or ramp name"},
      {R"({"a.b": "#000000"})", "`icon_palette.a.b` is not an icon role or ramp name"},
      {R"({"ink": 5})", R"(`icon_palette.ink` must be a colour such as "#282828")"},
      {R"({"ink": "#5"})", R"(`icon_palette.ink` `"#5"` is not a colour such as "#282828")"},
      {many, "too many icon palette entries"},
  };
  for (const auto& c : cases) {
    const auto r = parse_icon_palette(json(c.json));
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error().message, c.message);
  }
  const auto none = parse_icon_palette(json("{}"));
  ASSERT_TRUE(none);
  // An empty table is a success that holds no palette, so callers must look at the inner optional
  // as well as the result.
  EXPECT_FALSE(none->has_value());
  const auto ok = parse_icon_palette(json(R"({"ink": "#101010", "z_9-": ["#010101", "#020202", "#030303"], )"
                                          R"(")" + std::string(40, 'b') + R"(": "#ffffff"})"));
  ASSERT_TRUE(ok) << ok.error().message;
  ASSERT_TRUE(ok->has_value());
  // A role with one colour is stored as a list of one, which gives roles and ramps the same type.
  EXPECT_EQ((*ok)->at("ink"), std::vector<Color>{from_rgb(0x101010)});
  EXPECT_EQ((*ok)->at("z_9-").size(), 3u);
}

TEST(Borders, ReadsRolesInKeyOrder) {
  struct Case {
    const char* json;
    const char* message;  // empty: accepted
  };
  // The name of a role is judged late: `frame` with a missing width or an unknown setting gets
  // that message first, and only a well-formed `frame` is called an unknown role. The settings
  // depend on the role: `pattern` belongs to `secondary` and `gap` to `primary_inset`. A line may
  // have width 0, even written as -0.0, but a bevel must be wider than 0. Bevel colours are
  // checked from `highlight` on, so a missing highlight is reported ahead of a bad shadow.
  const Case cases[] = {
      {R"({})", ""},
      {R"({"primary": {"width": 0, "color": "#000000"}})", ""},
      {R"({"primary": {"width": -0.0, "color": "#000000"}})", ""},
      {R"({"primary": {"width": 4, "color": "#00000000"}})", ""},
      {R"({"primary": {"width": 4.01, "color": "#000000"}})", "`borders.primary.width` must be a finite number from 0 to 4"},
      {R"({"control": {"width": -1, "color": "#000000"}})", "`borders.control.width` must be a finite number from 0 to 4"},
      {R"({"tertiary": {"width": "2", "color": "#000000"}})", "`borders.tertiary.width` must be a finite number from 0 to 4"},
      {R"({"container": {"color": "#000000"}})", "`borders.container.width` must be a finite number from 0 to 4"},
      {R"({"container": {"width": 1}})", "`borders.container.color` must be #rrggbb or #rrggbbaa"},
      {R"({"container": {"width": 1, "color": "black"}})", "`borders.container.color` must be #rrggbb or #rrggbbaa"},
      {R"({"primary": 1})", "`borders.primary` must be an object"},
      {R"({"primary": {"width": 1, "color": "#000000", "pattern": "solid"}})", "`borders.primary` has an unknown setting"},
      {R"({"secondary": {"width": 1, "color": "#000000", "gap": 1}})", "`borders.secondary` has an unknown setting"},
      {R"({"secondary": {"width": 1, "color": "#000000", "pattern": "dashed"}})", "`borders.secondary.pattern` must be solid or dotted"},
      {R"({"secondary": {"width": 1, "color": "#000000", "pattern": 1}})", "`borders.secondary.pattern` must be solid or dotted"},
      {R"({"secondary": {"color": "#000000", "pattern": "dotted"}})", "`borders.secondary.width` must be a finite number from 0 to 4"},
      {R"({"frame": {"width": 1, "color": "#000000"}})", "`borders.frame` is not a border role"},
      {R"({"frame": {"color": "#000000"}})", "`borders.frame.width` must be a finite number from 0 to 4"},
      {R"({"frame": {"width": 1, "color": "#000000", "gap": 1}})", "`borders.frame` has an unknown setting"},
      {R"({"primary_inset": {"width": 1, "color": "#000000"}})", "`borders.primary_inset.gap` must be a finite number from 0 to 12"},
      {R"({"primary_inset": {"width": 1, "color": "#000000", "gap": 12.5}})", "`borders.primary_inset.gap` must be a finite number from 0 to 12"},
      {R"({"primary_inset": {"width": 1, "color": "#000000", "gap": 12}})", ""},
      {R"({"bevel": {"width": 0, "highlight": "#ffffff", "light": "#eeeeee", "shadow": "#888888", "dark_shadow": "#000000"}})",
       "`borders.bevel.width` must be a finite number greater than 0 and at most 2"},
      {R"({"bevel": {"width": 2.5, "highlight": "#ffffff", "light": "#eeeeee", "shadow": "#888888", "dark_shadow": "#000000"}})",
       "`borders.bevel.width` must be a finite number greater than 0 and at most 2"},
      {R"({"bevel": {"width": 2, "highlight": "#ffffff", "light": "#eeeeee", "shadow": "#888888"}})",
       "`borders.bevel.dark_shadow` must be #rrggbb or #rrggbbaa"},
      {R"({"bevel": {"width": 2, "light": "#eeeeee", "shadow": 1}})", "`borders.bevel.highlight` must be #rrggbb or #rrggbbaa"},
      {R"({"bevel": {"width": 1, "color": "#000000"}})", "`borders.bevel` has an unknown setting"},
      // Roles in key order: "control" is looked at before "primary".
      {R"({"primary": {"width": 9, "color": "#000000"}, "control": {"width": 1}})", "`borders.control.color` must be #rrggbb or #rrggbbaa"},
      {R"({"a": 1, "b": 1, "c": 1, "d": 1, "e": 1, "f": 1, "g": 1, "h": 1})", "`borders` has more than seven roles"},
      {R"([])", "`borders` must be an object of border roles"},
  };
  // Unlike the colours and radii of a layer, borders report one problem only. When `control` lacks
  // its color and `primary` is too wide, just the first in key order is named.
  for (const auto& c : cases) {
    const auto r = parse_borders(json(c.json));
    EXPECT_EQ(r ? std::string() : r.error().message, c.message) << c.json;
  }
}

TEST(Borders, SevenRolesMakeTheRecord) {
  const auto r = parse_borders(json(R"({
      "primary": {"width": 1, "color": "#ff000080"}, "secondary": {"width": 0.3, "color": "#000000", "pattern": "dotted"},
      "tertiary": {"width": 2, "color": "#010101"}, "container": {"width": 3, "color": "#020202"},
      "control": {"width": 4, "color": "#030303"}, "primary_inset": {"width": 1.5, "color": "#040404", "gap": 0.1},
      "bevel": {"width": 1.25, "highlight": "#ffffff", "light": "#eeeeee", "shadow": "#888888", "dark_shadow": "#00000000"}})"));
  ASSERT_TRUE(r) << r.error().message;
  // Colours are stored premultiplied: red 255 at alpha 128 becomes 255 * 128 / 255 = 128.
  EXPECT_EQ(r->primary, (BorderLine{1, Color{128, 0, 0, 128}}));
  // Widths and gaps are narrowed to float, so the expected values are written as float literals.
  // The pattern is held beside the line and not inside it.
  EXPECT_EQ(r->secondary, (BorderLine{0.3f, black}));
  EXPECT_EQ(r->secondary_pattern, LinePattern::Dotted);
  EXPECT_EQ(r->tertiary, (BorderLine{2, from_rgb(0x010101)}));
  EXPECT_EQ(r->container, (BorderLine{3, from_rgb(0x020202)}));
  EXPECT_EQ(r->control, (BorderLine{4, from_rgb(0x030303)}));
  EXPECT_EQ(r->primary_inset, (InsetLine{1.5f, from_rgb(0x040404), 0.1f}));
  EXPECT_EQ(r->bevel, (Bevel{1.25f, white, from_rgb(0xeeeeee), from_rgb(0x888888), Color{0, 0, 0, 0}}));

  const auto empty = parse_borders(json("{}"));
  ASSERT_TRUE(empty);
  // With no roles given, the result equals a default record, so an empty table and a missing one
  // can mean the same.
  EXPECT_EQ(*empty, Borders{});
  const auto solid = parse_borders(json(R"({"secondary": {"width": 1, "color": "#000000", "pattern": "solid"}})"));
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->secondary_pattern, LinePattern::Solid);
}

TEST(Tabs, LenientAndStrictReads) {
  // A tab table with no names and one with two. The strict read takes its highest number of
  // entries from the size of this table.
  const TabTable none;
  const TabTable ab{{{"a"}, {"b"}}};
  struct Case {
    const char* json;  // nullptr: the key is absent
    bool lenient;
    const TabTable* known;
    const char* message;  // empty: accepted
    std::size_t tabs;
  };
  // A lenient read drops tabs it does not know but still checks their content, so a bad surface or
  // colour in an unknown tab is an error. A strict read refuses unknown tabs, and the number of
  // entries is compared first: one entry against an empty table is already too many, while `c`
  // alone against a and b is refused by name. An absent key and an empty object are accepted in
  // both modes.
  const Case cases[] = {
      {nullptr, true, &none, "", 0},
      {nullptr, false, &none, "", 0},
      {R"({"sketch": {"panel": "#ffffff", "viewport_top": " #000000 ", "viewport_bottom": "#00000080"}})", true, &none, "", 0},
      {R"({"sketch": {"sidebar": "#ffffff"}})", true, &none, "`tabs.sketch.sidebar` is not a tab surface", 0},
      {R"({"sketch": {"panel": "#12"}})", true, &none, "`tabs.sketch.panel` must be #rrggbb or #rrggbbaa", 0},
      {R"({"sketch": {"panel": 12}})", true, &none, "`tabs.sketch.panel` must be #rrggbb or #rrggbbaa", 0},
      {R"({"sketch": {"panel": "#ffffff"}})", false, &none, "`tabs` has too many entries", 0},
      {R"({})", false, &none, "", 0},
      {R"({"a": {}, "b": {}, "c": {}})", false, &ab, "`tabs` has too many entries", 0},
      {R"({"c": {}})", false, &ab, "`tabs.c` is not one of the app's tabs", 0},
      {R"({"c": {}, "a": {"panel": "#ffffff"}})", true, &ab, "", 1},
      {R"({"b": {}, "a": {"panel": "#ffffff"}})", false, &ab, "", 2},
      {R"([])", true, &none, "`tabs` must be an object", 0},
      {R"([])", false, &ab, "`tabs` must be an object", 0},
      {R"({"a": "x"})", true, &ab, "`tabs.a` must be an object", 0},
      {R"({"zz": "x"})", true, &ab, "`tabs.zz` must be an object", 0},
  };
  for (const auto& c : cases) {
    const Value v = c.json ? json(c.json) : Value();
    // A null pointer means the key is absent. The empty Value made above for that case is never
    // passed on.
    const auto r = parse_tabs(c.json ? &v : nullptr, c.lenient, *c.known);
    EXPECT_EQ(r ? std::string() : r.error().message, c.message) << (c.json ? c.json : "absent") << " " << c.lenient;
    // The number of tabs applies to accepted cases only; in refused ones the column is a plain 0.
    if (r) {
      EXPECT_EQ(r->size(), c.tabs) << (c.json ? c.json : "absent");
    }
  }
  // The installed table is empty: the two-argument form knows no tab.
  const Value one = json(R"({"a": {}})");
  // One entry against the empty table fails the strict read, while the lenient read succeeds and
  // drops it.
  EXPECT_FALSE(parse_tabs(&one, false));
  EXPECT_TRUE(parse_tabs(&one, true)->empty());

  const Value kept = json(R"({"a": {"viewport_top": "#ffffff80", "panel": "#000000"}, "b": {}})");
  const auto r = parse_tabs(&kept, false, ab);
  ASSERT_TRUE(r);
  // The colour is checked but stays in its JSON form, alpha digits included, and is not turned
  // into a Color here.
  EXPECT_EQ(r->at("a").at("viewport_top").get(), json(R"("#ffffff80")"));
  // A tab without colours is kept as an empty entry, so its presence in the file is not lost.
  EXPECT_TRUE(r->at("b").empty());
}

}  // namespace
}  // namespace files_test
}  // namespace zorl::theme::files
