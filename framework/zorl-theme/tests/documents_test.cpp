/*
 * Checks how built-in theme documents become ThemeFile records and how those records become
 * Tokens. read_builtin takes pairs of id and text and gives either the records or one error
 * message. The resolve family starts from the dark or light palette and lays the file's tables,
 * matching overlays, effects, accent and tab colours over it. Small helpers build the documents,
 * so a test spells out just the members it is about, and inputs the reader refuses are put
 * together in code. The installed tab table is empty here, so tests that need tabs pass their own.
 */
#include "zorl/theme/documents.hpp"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "zorl/theme/readability.hpp"

namespace zorl::theme::files {
namespace documents_test {
namespace {

using core::json::Value;

// value() needs a result that holds a value, so the text passed here must be valid JSON. KeepLast
// matches the way the reader treats a repeated member.
Value json(const std::string& text) { return core::json::parse(text, core::json::Duplicates::KeepLast).value(); }

// A valid document with the given members put in front (later duplicates keep the last).
std::string doc(const std::string& members = "", int order = 10) {
  // The defaults are written first and the given members after them. A member such as `"base":
  // "light"` therefore repeats a key and, being last, replaces the default "dark", which lets a
  // case spoil one member while the rest stays valid.
  std::string head = R"({"format": "zorl-theme/1", "order": )" + std::to_string(order) +
                     R"(, "provenance": "made for a test", "name": "Test", "base": "dark")";
  // The comma is added only when there are members, because a trailing comma would make the text
  // invalid JSON.
  return head + (members.empty() ? "" : ", " + members) + "}";
}

// An empty result means the documents were accepted, so accepted and refused inputs can share one
// table of cases.
std::string message(const std::vector<Source>& docs) {
  const auto r = read_builtin(docs);
  return r ? "" : r.error().message;
}

// The fixed id "t" is why the expected messages speak of "theme t".
std::string one(const std::string& text) { return message({{"t", text}}); }

std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A document with several problems shows which check runs first. `{"order": 1, "format":
// "zorl-theme/2"}` lacks a provenance and has a wrong format, and the provenance is what gets
// reported. Problems in the colours and radii are the exception: they are gathered into one
// message, joined by "; ".
TEST(ReadBuiltin, ChecksInTheirOrder) {
  struct Case {
    std::string text;
    std::string message;
  };
  // `order` must be written as a JSON integer, so 10.0 and 1e2 are refused although they are whole
  // numbers. The name limit counts characters, not bytes: 80 times "é" passes at 160 bytes of
  // UTF-8. `overlays[1]` means the first overlay, as messages count from one. With `requires` at 4
  // the options and overlays are not examined, so 5 and "x" pass there, yet an unknown colour name
  // is still refused.
  const Case cases[] = {
      {doc(), ""},
      {"[1]", "theme t: order must be a nonnegative integer"},
      {"{}", "theme t: order must be a nonnegative integer"},
      {R"({"order": -1})", "theme t: order must be a nonnegative integer"},
      {R"({"order": 2.5})", "theme t: order must be a nonnegative integer"},
      {R"({"order": 10.0})", "theme t: order must be a nonnegative integer"},
      {R"({"order": 1e2})", "theme t: order must be a nonnegative integer"},
      {R"({"order": "1"})", "theme t: order must be a nonnegative integer"},
      {"{", "theme t: " + core::json::parse("{", core::json::Duplicates::KeepLast).error().message},
      {R"({"order": 1, "format": "zorl-theme/2"})", "theme t: missing provenance"},
      {R"({"order": 1, "provenance": " \t ", "format": "x"})", "theme t: missing provenance"},
      {doc(R"("format": "zorl-theme/2")"), "theme t: not a theme file: `format` must be \"zorl-theme/1\""},
      {doc(R"("format": "zorl-theme/1 ")"), "theme t: not a theme file: `format` must be \"zorl-theme/1\""},
      {R"({"order": 1, "provenance": "p", "name": "n", "base": "dark"})", "theme t: not a theme file: `format` must be \"zorl-theme/1\""},
      {doc(R"("name": "   ")"), "theme t: `name` must be 1 to 80 characters"},
      {doc(R"("name": 5)"), "theme t: `name` must be 1 to 80 characters"},
      {doc(R"("name": ")" + repeat("é", 80) + R"(")"), ""},
      {doc(R"("name": ")" + repeat("é", 81) + R"(")"), "theme t: `name` must be 1 to 80 characters"},
      {doc(R"("base": "Dark")"), "theme t: `base` must be \"dark\" or \"light\""},
      {doc(R"("base": " dark")"), "theme t: `base` must be \"dark\" or \"light\""},
      {R"({"format": "zorl-theme/1", "order": 1, "provenance": "p", "name": "n"})", "theme t: `base` must be \"dark\" or \"light\""},
      {doc(R"("requires": 1.5)"), "theme t: `requires` must be a nonnegative integer"},
      {doc(R"("requires": -1)"), "theme t: `requires` must be a nonnegative integer"},
      {doc(R"("colors": {"nope": "#000000"}, "radii": {"radius_sm": 40})"),
       "theme t: `nope` is not a theme colour; `radii.radius_sm` must be an integer from 0 to 32"},
      {doc(R"("borders": {"primary": {"color": "#000000"}})"),
       "theme t: `borders.primary.width` must be a finite number from 0 to 4"},
      {doc(R"("tabs": {"MODEL": {"panel": "red"}})"), "theme t: `tabs.MODEL.panel` must be #rrggbb or #rrggbbaa"},
      {doc(R"("tabs": {"MODEL": {"panel": "#ff0000"}})"), ""},
      {doc(R"("options": {})"), "theme t: `options` must be an array of at most 16 entries"},
      {doc(R"("options": [{"id": "b", "type": "range", "min": 60, "max": 120, "default": 100, "step": 1, "unit": "%", "effect": "surface_brightness"}])"),
       "theme t: option effects require `requires` of at least 2"},
      {doc(R"("requires": 0, "options": [{"id": "b", "type": "range", "min": 60, "max": 120, "default": 100, "step": 1, "unit": "%", "effect": "surface_brightness"}])"),
       "theme t: option effects require `requires` of at least 2"},
      {doc(R"("requires": 2, "options": [{"id": "b", "type": "range", "min": 60, "max": 120, "default": 100, "step": 1, "unit": "%", "effect": "surface_brightness"}])"), ""},
      {doc(R"("overlays": [{"when": {"opt": "accent", "eq": 1}}])"), "theme t: `overlays[1]`: `when.opt` names unknown option accent"},
      {doc(R"("requires": 4, "options": 5, "overlays": "x")"), ""},
      {doc(R"("requires": 4, "options": 5, "colors": {"nope": "#000000"})"), "theme t: `nope` is not a theme colour"},
      {doc(R"("author": "someone", "colors": {"file_dim": "#zz", "sketch": 5}, "radii": {"sketch_mode_radius": 99})"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(one(c.text), c.message) << c.text;

  EXPECT_EQ(message({}), "no built-in themes");
  // The second text is not JSON, yet the id is reported, so ids are checked before the text is
  // parsed.
  EXPECT_EQ(message({{"a", doc()}, {"a", "not even json"}}), "empty or duplicate theme id: a");
  EXPECT_EQ(message({{"", "not even json"}}), "empty or duplicate theme id: ");
  // Orders must be unique across the list, and the message names the later of the two documents.
  EXPECT_EQ(message({{"a", doc("", 10)}, {"b", doc("", 10)}}), "theme b: duplicate order 10");
  EXPECT_EQ(message({{"a", doc("", 10)}, {"b", "[]"}}), "theme b: order must be a nonnegative integer");

  // The size limit counts bytes of the text, valid JSON or not.
  const std::string base = doc();
  // The padding goes in front of the closing brace. The length is (size - 1) + (max - size) + 1,
  // which is exactly the limit, and spaces there keep the JSON valid.
  const std::string exact = base.substr(0, base.size() - 1) + repeat(" ", max_document_bytes - base.size()) + "}";
  ASSERT_EQ(exact.size(), max_document_bytes);
  EXPECT_EQ(one(exact), "");
  // One trailing space is one byte too many. The message has no colon after the id, unlike those
  // about the content.
  EXPECT_EQ(one(exact + " "), "theme t exceeds the file size limit");
}

TEST(ReadBuiltin, Records) {
  // The documents are passed as b, a, c with orders 20, 10, 30 and come back as a, b, c, ascending
  // by `order` and not in the sequence of the list.
  const auto files = *read_builtin({{"b", doc(R"("name": "  Twenty ", "base": "light", "requires": 0)", 20)},
                                    {"a", doc(R"("colors": {"text": "#000000", "text": "#ffffff"})", 10)},
                                    {"c", doc(R"("requires": 2, "options": [{"id": "accent", "type": "accent"}])", 30)}});
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].id, "a");
  EXPECT_EQ(files[1].id, "b");
  EXPECT_EQ(files[2].id, "c");
  EXPECT_EQ(files[0].layer.colors.at("text").get(), Value("#ffffff"));  // the last of a repeated key
  // Document a gives no `requires`, and the level is then 1. A written 0 is kept as 0, as files[1]
  // shows.
  EXPECT_EQ(files[0].requires_level, 1u);
  // Spaces around the name are trimmed before it is stored.
  EXPECT_EQ(files[1].name, "Twenty");
  EXPECT_EQ(files[1].base, ThemeBase::Light);
  EXPECT_EQ(files[1].requires_level, 0u);
  // The document says 2, but an accent option raises the level to 3.
  EXPECT_EQ(files[2].requires_level, 3u);
  EXPECT_EQ(files[2].options.size(), 1u);

  // An accent of type "none" is not stored as an option. It sets accent_opt_out instead, and it
  // raises the level from the written 0 to 3 just as a real accent option does.
  const auto opted = *read_builtin({{"o", doc(R"("requires": 0, "options": [{"id": "accent", "type": "none"}])")}});
  EXPECT_TRUE(opted[0].accent_opt_out);
  EXPECT_EQ(opted[0].requires_level, 3u);
  EXPECT_TRUE(opted[0].options.empty());

  // At level 4 the options are left unread, so the same accent entry neither sets the opt-out nor
  // appears in the list.
  const auto newer = *read_builtin({{"n", doc(R"("requires": 4, "options": [{"id": "accent", "type": "none"}], "tabs": {"X": {}})")}});
  EXPECT_EQ(newer[0].requires_level, 4u);
  EXPECT_FALSE(newer[0].accent_opt_out);
  EXPECT_TRUE(newer[0].options.empty());

  // The value 1 for `grid` is not a colour, yet it causes no error, because such keys are removed
  // before the values are checked. `radius_sm` sits in the same table and stays.
  const auto upstream = *read_builtin({{"u", doc(R"("colors": {"file_dim": "#000000", "grid": 1}, "radii": {"sketch_mode_radius": 3, "radius_sm": 2})")}});
  EXPECT_TRUE(upstream[0].layer.colors.empty());
  EXPECT_EQ(upstream[0].layer.radii, (std::map<std::string, std::uint8_t>{{"radius_sm", 2}}));
}

TEST(SkipUpstreamOnly, EveryTableItVisits) {
  // The non-object entries 5, "own", 7 and `"swatches": 3` stand among the real ones to show that
  // the walk steps over them and goes on.
  Value d = json(R"({"colors": {"file_dim": 1, "text": 2, "icons.agent": 3}, "radii": {"sketch_mode_radius": 1, "radius_sm": 2},
      "overlays": [{"colors": {"file_dim": 1, "axis_x": 2, "hover": 3}}, 5],
      "options": [{"swatches": [{"colors": {"file_dim": 1, "panel": 2}}, "own"]}, 7, {"swatches": 3}],
      "tabs": {"colors": {"file_dim": 1}}})");
  skip_upstream_only(d);
  EXPECT_EQ(d["colors"], json(R"({"text": 2})"));
  EXPECT_EQ(d["radii"], json(R"({"radius_sm": 2})"));
  EXPECT_EQ(d["overlays"][0]["colors"], json(R"({"hover": 3})"));
  EXPECT_EQ(d["options"][0]["swatches"][0]["colors"], json(R"({"panel": 2})"));
  EXPECT_EQ(d["tabs"]["colors"], json(R"({"file_dim": 1})"));  // not a table the filter visits

  // These tables have the right names but are arrays. The filter removes object members only, so
  // array elements equal to a filtered key must survive.
  Value arrays = json(R"({"colors": ["file_dim"], "radii": ["sketch_mode_radius"]})");
  const Value before = arrays;
  skip_upstream_only(arrays);
  EXPECT_EQ(arrays, before);
  Value scalar = json("5");
  skip_upstream_only(scalar);
  EXPECT_EQ(scalar, json("5"));
}

TEST(ModeFiles, BuiltOnce) {
  // Lookup is by exact id: "dark" and "light" are found, while "Dark" and the empty string give
  // nothing. The layer is empty, so a mode adds no colours of its own to its base palette.
  const auto dark = mode_file("dark");
  ASSERT_TRUE(dark);
  EXPECT_EQ(dark->name, "Dark");
  EXPECT_EQ(dark->base, ThemeBase::Dark);
  EXPECT_EQ(dark->requires_level, 1u);
  EXPECT_TRUE(dark->layer.empty());
  EXPECT_TRUE(dark->options.empty());
  EXPECT_EQ(mode_file("light")->base, ThemeBase::Light);
  EXPECT_EQ(mode_file("light")->name, "Light");
  EXPECT_FALSE(mode_file("Dark"));
  EXPECT_FALSE(mode_file(""));
}

TEST(Slug, Names) {
  struct Case {
    const char* name;
    const char* id;
  };
  // Letters are lower-cased, a run of other characters becomes one hyphen, hyphens at the ends are
  // dropped, and an empty result becomes "theme". For "  --Nord--  " both ends vanish and "nord"
  // remains. Non-ASCII letters and the invalid byte 0xff count as separators. That literal is
  // split in two because "\xffabc" would be read as one long hex escape.
  const Case cases[] = {
      {"1-bit Dark", "1-bit-dark"}, {"Classic 95", "classic-95"}, {"Tavelo Chambray", "tavelo-chambray"},
      {"!!!", "theme"},             {"", "theme"},                {"  --Nord--  ", "nord"},
      {"Äb", "b"},                  {"aÄb", "a-b"},               {"a  b", "a-b"},
      {"ÉCLAIR", "clair"},          {"İx", "i-x"},  // one character, lower-cased to two: i and a dot
      {"CGA", "cga"},               {"Platinum 9", "platinum-9"}, {"\xff" "abc", "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(slug(c.name), c.id) << c.name;
}

// ---- resolution ----

ThemeFile file_of(const std::string& members) { return read_builtin({{"t", doc(members)}}).value().front(); }

// "OTHER" is left out on purpose: files that carry colours for it are then strange to this table.
const TabTable tabs{{{"MODEL"}, {"SKETCH"}}};

TEST(ResolveBase, TablesOverThePalette) {
  const ThemeFile light = *mode_file("light");
  Tokens expected = Tokens::light();
  // form_primary_fill takes the value of form_primary, and borders start out unset, so both are
  // adjusted before the comparison with the bare palette.
  expected.form_primary_fill = expected.form_primary;
  expected.borders = Borders{};
  EXPECT_EQ(resolve_base(light), expected);
  EXPECT_EQ(resolve(light), resolve_base(light));  // the implicit accent's "product" is unset here

  ThemeFile t = file_of(R"("colors": {"form_primary": "#123456", "panel": "#203040"},
      "radii": {"radius_sm": 7}, "borders": {"primary": {"width": 1, "color": "#ff0000"}})");
  t.layer.colors["text"] = JsonValue(json(R"("#fff")"));  // the reader refuses it; a file built in code may not
  const Tokens r = resolve_base(t);
  EXPECT_EQ(r.form_primary, from_rgb(0x123456));
  // The file sets only form_primary, and the fill follows the new value rather than the palette's.
  EXPECT_EQ(r.form_primary_fill, from_rgb(0x123456));
  EXPECT_EQ(r.text, Tokens::dark().text);  // a value that does not read is skipped
  EXPECT_EQ(r.radius_sm, 7);
  EXPECT_EQ(r.borders.primary, (BorderLine{1, from_rgb(0xff0000)}));
  EXPECT_FALSE(r.borders.bevel);
  // card_fill is derived when the file gives none. Resetting it to the palette's value and
  // deriving again from the otherwise finished tokens must reach the same colour, which shows that
  // the derivation sees the file's panel.
  Tokens before_card = r;
  before_card.card_fill = Tokens::dark().card_fill;
  EXPECT_EQ(r.card_fill, before_card.derived_card_fill());

  ThemeFile built = t;
  // The highest radius is 32, so 33 is skipped and the palette's radius stays. The unreadable
  // border entry set next takes the borders back to Borders{}.
  built.layer.radii["radius_md"] = 33;  // only a file built in code can hold it
  built.layer.borders["primary"] = JsonValue(json("5"));
  const Tokens b = resolve_base(built);
  EXPECT_EQ(b.radius_md, Tokens::dark().radius_md);
  EXPECT_EQ(b.borders, Borders{});
  // A card_fill given by the file is used as it stands and is not derived over.
  ThemeFile own_card = t;
  own_card.layer.colors["card_fill"] = JsonValue(json(R"("#010101")"));
  EXPECT_EQ(resolve_base(own_card).card_fill, from_rgb(0x010101));
}

// "standard" has no overlay, so the default shows the plain `colors` table. Two overlays match
// "hard" and both set `text`, which makes their order visible.
const std::string gruvbox_like = R"("options": [{"id": "contrast", "type": "choice", "default": "standard",
      "values": [{"id": "soft", "label": {}}, {"id": "standard", "label": {}}, {"id": "hard", "label": {}}]}],
    "colors": {"panel": "#282828"},
    "overlays": [{"when": {"opt": "contrast", "eq": "soft"}, "colors": {"panel": "#32302f"}},
                 {"when": {"opt": "contrast", "eq": "hard"}, "colors": {"panel": "#1d2021", "text": "#fbf1c7"}},
                 {"when": {"opt": "contrast", "eq": "hard"}, "colors": {"text": "#ffffff"}}])";

TEST(Resolve, Overlays) {
  const ThemeFile g = file_of(gruvbox_like);
  EXPECT_EQ(resolve(g).panel, from_rgb(0x282828));
  EXPECT_EQ(resolve_with(g, {{"contrast", ChoiceId{"soft"}}}).panel, from_rgb(0x32302f));
  const Tokens hard = resolve_with(g, {{"contrast", ChoiceId{"hard"}}});
  EXPECT_EQ(hard.panel, from_rgb(0x1d2021));
  EXPECT_EQ(hard.text, white);  // the later overlay wins
  // "Hard" is no id of this option and `true` is the wrong type for a choice, so both leave the
  // panel of the default, "standard".
  EXPECT_EQ(resolve_with(g, {{"contrast", ChoiceId{"Hard"}}}).panel, from_rgb(0x282828));
  EXPECT_EQ(resolve_with(g, {{"contrast", true}}).panel, from_rgb(0x282828));

  // 33 overlays: the plain path, none applies.
  ThemeFile many = g;
  while (many.overlays.size() < 33) many.overlays.push_back(g.overlays[1]);
  // The overlays that fill up the list are copies of a "hard" one, so the panel would be #1d2021
  // if they were applied.
  EXPECT_EQ(resolve_with(many, {{"contrast", ChoiceId{"hard"}}}).panel, from_rgb(0x282828));
  // A newer reader level: plain too.
  ThemeFile newer = g;
  newer.requires_level = 4;
  EXPECT_EQ(resolve_with(newer, {{"contrast", ChoiceId{"hard"}}}).panel, from_rgb(0x282828));
  // An overlay naming an option that is not usable takes all of them out.
  ThemeFile broken = g;
  // The added overlay has an empty layer and could change no colour itself. Its unknown option
  // name alone stops the "hard" overlays.
  broken.overlays.push_back({Equals{"ghost", true}, {}});
  EXPECT_EQ(resolve_with(broken, {{"contrast", ChoiceId{"hard"}}}).panel, from_rgb(0x282828));
  // The file itself is not changed.
  EXPECT_EQ(g, file_of(gruvbox_like));
}

TEST(Resolve, ParentsGateOverlays) {
  const ThemeFile t = file_of(R"("options": [{"id": "glow", "type": "bool", "default": true},
      {"id": "level", "type": "range", "min": 0, "max": 10, "default": 5, "step": 1, "parent": "glow"}],
    "overlays": [{"when": {"opt": "level", "gte": 5}, "colors": {"hover": "#010203"}}])");
  // `level` defaults to 5 and the condition is 5 or more, so the overlay applies. Turning `glow`
  // off blocks it although `level` is still 5, and a level of 4 fails the condition itself.
  EXPECT_EQ(resolve(t).hover, from_rgb(0x010203));
  EXPECT_NE(resolve_with(t, {{"glow", false}}).hover, from_rgb(0x010203));
  EXPECT_NE(resolve_with(t, {{"level", 4.0f}}).hover, from_rgb(0x010203));

  // A chain of 17 parents (only a file built in code): never live.
  ThemeFile chain;
  chain.requires_level = 3;
  // This makes 18 options, o0 to o17, more than the 16 entries the reader allows. All are on, so
  // `o0 eq true` holds by value and only the length of the parent chain keeps the overlay out.
  for (int i = 0; i <= 17; ++i) {
    OptionDef d;
    d.id = "o" + std::to_string(i);
    d.kind = BoolOption{true};
    // The last option gets no parent, so the chain ends properly instead of pointing to an option
    // that does not exist.
    if (i < 17) d.parent = "o" + std::to_string(i + 1);
    chain.options.push_back(d);
  }
  ThemeLayer layer;
  layer.colors["hover"] = JsonValue(json(R"("#010203")"));
  chain.overlays.push_back({Equals{"o0", true}, layer});
  EXPECT_NE(resolve(chain).hover, from_rgb(0x010203));
}

TEST(Resolve, TabColoursOnlyOnTheOptionPath) {
  // The reader keeps the tabs of the installed table, which is empty here: the tab
  // colours are put in as a reader with this application's tabs would keep them.
  const Value tab_table = json(R"({"MODEL": {"panel": "#10203080", "viewport_top": "#405060"}, "OTHER": {"panel": "#000000"}})");
  auto with_tabs = [&](const std::string& members) {
    ThemeFile f = file_of(members);
    f.tabs = *parse_tabs(&tab_table, true, TabTable{{{"MODEL"}, {"OTHER"}}});
    return f;
  };
  const ThemeFile plain = with_tabs("");
  // The file carries tab colours but no `tab_colours` option, and they are then left out.
  EXPECT_EQ(resolve_for_tab(plain, {}, "MODEL", tabs), resolve(plain));

  const ThemeFile t = with_tabs(R"("options": [{"id": "tab_colours", "type": "bool", "default": false}])");
  EXPECT_EQ(resolve_for_tab(t, {}, "MODEL", tabs), resolve(t));  // tab colours off
  const TabTable both{{{"MODEL"}, {"OTHER"}}};
  const Tokens on = resolve_for_tab(t, {{"tab_colours", true}}, "MODEL", both);
  EXPECT_EQ(on.viewport_top, from_rgb(0x405060));
  // Made as opaque as its inks need to read over black and over white.
  EXPECT_GT(on.panel.a, 0x80);
  // Black and white are the darkest and lightest backgrounds a translucent panel can lie over, so
  // the inks are checked against both blends.
  for (Color under : {black, white}) {
    for (Color ink : {on.text, on.text_dim, on.form_ink, on.dialog_label}) {
      EXPECT_GE(contrast_ratio(ink, composite(on.panel, under)), 4.5);
    }
  }
  // Tab names match by exact case, so "model" gets no tab colours even with the option on.
  EXPECT_EQ(resolve_for_tab(t, {{"tab_colours", true}}, "model", both), resolve_with(t, {{"tab_colours", true}}));
  // A table with a tab the application does not have fails the strict read: skipped.
  // A tab the application does not have fails the strict read: skipped.
  const ThemeFile strict = with_tabs(R"("options": [{"id": "tab_colours", "type": "bool", "default": true}])");
  // The unknown "OTHER" fails the table as a whole, so the colours for "MODEL" are lost too,
  // although that tab is known. With a table that has both names the same file works.
  EXPECT_EQ(resolve_for_tab(strict, {}, "MODEL", tabs), resolve(strict));
  EXPECT_EQ(resolve_for_tab(strict, {}, "MODEL", TabTable{{{"MODEL"}, {"OTHER"}}}).viewport_top, from_rgb(0x405060));
}

TEST(Resolve, EffectsAndAccent) {
  const ThemeFile t = file_of(R"("requires": 2, "options": [
      {"id": "brightness", "type": "range", "min": 60, "max": 120, "default": 100, "step": 1, "unit": "%", "effect": "surface_brightness"},
      {"id": "opacity", "type": "range", "default": 100},
      {"id": "accent", "type": "accent", "swatches": ["own", "#00ff00"]}])");
  // The expected tokens start from the defaults and then take brightness before opacity. `opacity`
  // names no effect, yet it acts on the panels through its id.
  Tokens expected = resolve(t);
  expected.apply_surface_brightness(80);
  expected.apply_panel_opacity(70);
  EXPECT_EQ(resolve_with(t, {{"brightness", 80.0f}, {"opacity", 70.0f}}), expected);
  // The accent value is an index into the swatches: 1 picks "#00ff00", and 0 picks "own", which
  // keeps the theme's accent.
  EXPECT_EQ(resolve_with(t, {{"accent", 1.0f}}).accent, from_rgb(0x00ff00));
  EXPECT_EQ(resolve_with(t, {{"accent", 0.0f}}), resolve(t));

  const ThemeFile opted = file_of(R"("options": [{"id": "accent", "type": "none"}])");
  // After an opt-out the stored accent value is ignored.
  EXPECT_EQ(resolve_with(opted, {{"accent", 2.0f}}), resolve(opted));
  // The implicit accent on the plain path: swatch 2 is solved from hue 250.
  const ThemeFile none = file_of("");
  EXPECT_NE(resolve_with(none, {{"accent", 2.0f}}).accent, resolve(none).accent);
}

TEST(InstallBuiltin, FirstListWins) {
  const std::vector<Source> a{{"a", "1"}}, b{{"b", "2"}};
  // The installed list outlives the call, so this line passes only if nothing in the same process
  // has installed a different list before. Installing the same list again succeeds, a different
  // one is refused, and the refusal leaves the first in place.
  EXPECT_TRUE(install_builtin(a));
  EXPECT_TRUE(install_builtin(a));
  EXPECT_FALSE(install_builtin(b));
  EXPECT_TRUE(install_builtin(a));
}

}  // namespace
}  // namespace documents_test
}  // namespace zorl::theme::files
