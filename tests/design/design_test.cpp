/*
 * Pins the JSON form of a design and the way designs are copied. Hand-built records are written,
 * compared with a golden file or literal text, and read back; small texts are altered one key at a
 * time to fix the defaults and the exact error messages. Copy tests then check which data a clone
 * shares with its source. The last tests compare two routes to the same answer: reading text
 * directly against reading a parsed value, and the check before a save against writing and reading
 * back.
 */
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design.hpp"
#include "design/design_json.hpp"
#include "design/json_support.hpp"
#include "support/golden.hpp"
#include "support/ids.hpp"

namespace design_test {

namespace json = zorl::core::json;
using namespace tavelo::design;
using tavelo::geom::Pt;
using tavelo::ObjectId;
using tavelo::Rgb;
using tavelo::ThreadIndex;
using test_support::oid;
using test_support::oids;
using test_support::tid;

using namespace tavelo::design::testing;

namespace {

// Returns the top-level keys in the order the parsed value holds them. The tests on key order rely
// on that being the order in the text.
std::vector<std::string> keys_of(const std::string& object_text) {
  std::vector<std::string> keys;
  const auto value = json::parse(object_text).value();
  for (const auto& item : value.items()) keys.push_back(item.key());
  return keys;
}

json::Value parsed(const std::string& text) { return json::parse(text).value(); }

Node corner(double x, double y) { return Node::corner({x, y}); }

// Fixes the five remaining values, so tests that move a glyph need to give just its index and
// offset.
GlyphAdjust adj(std::uint64_t index, double dx, double dy) { return {index, dx, dy, 1.0, 0.0, 1.0, 0.0, std::nullopt}; }

// Members that are not passed keep the defaults of EmbObject; callers set the optional ones on the
// result.
EmbObject object(std::uint64_t id, std::string name, Shape shape, Style style, std::uint64_t color) {
  EmbObject o;
  o.id = ObjectId{id};
  o.name = std::move(name);
  o.shape = std::move(shape);
  o.style = style;
  o.color = ThreadIndex{color};
  return o;
}

// One of every record, as tests/data/design/every_record.json holds it.
Design every_record() {
  // Other tests reach into this design by position: object 0 must stay a path and object 3 the
  // lettering. A change to any value here also changes the golden text.
  Design d;
  d.name = "Every record";

  auto path = object(1, "Path 1",
                     Path{{corner(0, 0), Node{{10, 0}, NodeKind::Smooth, Pt{-2, 0}, Pt{2, 0}}}, false},
                     Style::Run, 0);
  path.group = 4;
  path.spec = ShapeSpec{tavelo::design::paths::ShapeKind::Star, 6, 5, 0.4, true};
  path.guide = std::vector<Node>{corner(0, 5)};
  path.stop_note = "Change to cap";
  d.objects.push_back(path);

  auto area = object(2, "Area 2", Area{{{corner(0, 0), corner(10, 0), corner(10, 10)}, {}}}, Style::Tatami, 1);
  // The link names its source by id, not by position; id 1 is the path added above.
  area.link = OffsetLink{oid(1), 1.5, OffsetCorners::Mitre, 2.0, false, OffsetSides::One, OffsetEnds::Flat};
  d.objects.push_back(area);

  auto column = object(3, "Column 3",
                       Column{{corner(0, 0), corner(0, 20)}, {corner(4, 0), corner(4, 20)}, {Rung{{0, 10}, {4, 10}}}},
                       Style::Satin, 1);
  column.manual = std::vector<ManualStitch>{{{0, 0}, ManualCmd::Stitch}, {{1, 1}, ManualCmd::Trim}};
  d.objects.push_back(column);

  Lettering l;
  // The accented letter takes more than one byte in UTF-8 and the newline must be escaped in JSON,
  // so the golden text covers both.
  l.text = "Hé\nyo";
  l.origin = {0, -30};
  l.height = 10;
  l.letter_spacing = 0.6;
  l.line_spacing = 1.2;
  l.rotation = 5;
  l.font = "stitched:Block";
  l.align = Align::Center;
  l.baseline = ArcBaseline{40, true};
  l.kerning = false;
  // The first glyph sets its optional last value and the second leaves it empty, so both written
  // forms occur.
  l.glyphs = {GlyphAdjust{1, 0.5, -0.25, 1.1, 8, 0.9, 0.2, 0.15}, adj(3, 0, 0)};
  auto text = object(5, "Text 5", Text(l), Style::Satin, 0);
  text.visible = false;
  text.role = Role{RoleKind::Reference, true, true};
  d.objects.push_back(text);

  auto stitches = object(6, "Stitches 6",
                         Stitches{{{{0, 0}, ManualCmd::Jump}, {{2, 0}, ManualCmd::Stitch}, {{2, 2}, ManualCmd::Stop}}},
                         Style::Run, 0);
  stitches.visible = false;
  // Both flags are false here and true on the lettering's role, which covers the short form, where
  // false flags are left out, and the full one.
  stitches.role = Role{RoleKind::CutLine, false, false};
  d.objects.push_back(stitches);

  d.threads = {{"Black", {20, 20, 20}, "", "", 0}, {"Gold", {230, 170, 30}, "1234", "Madeira", 3}};
  d.hoop = hoop_presets()[1];
  d.backdrop = Backdrop{"art/logo.png", {1.5, -2.25}, 80, 0.8f, true};
  d.fabric = {10, 20, 30};
  d.info = Production{2, "Rush", "Twill", "Cut-away", "Ann", 40};
  d.sewing = Sewing{2.5, 10.0, false, true, 1.5, false};
  // One past the highest id in use: the objects take 1, 2, 3, 5 and 6, the array 7 and the stage
  // group 8.
  d.next_id = oid(9);
  d.guides = {{true, -12.5}, {false, 30}};
  d.guides_locked = true;
  ArrayLayout layout{false, 3, 1, 3, {Spacing::Gap, Spacing::Pitch}, 5, 0, 0, 0, false};
  d.arrays = {ArrayRec{oid(7), oids({1, 2}), layout, {{0, 0}, {300, 0}, {-15, 230}}, {2}, ArrayOrder::Copies}};
  d.stage_groups = {StageGroup{oid(8), oids({2, 3})}};
  return d;
}

TEST(DesignGolden, OneOfEveryRecordWritesTheGoldenBytesAndReadsBack) {
  const Design d = every_record();
  const std::filesystem::path golden = std::filesystem::path(TAVELO_TEST_DATA_DIR) / "design" / "every_record.json";
  const std::string expected = test_support::read_file(golden);
  // Stops here with the path if the golden text is empty; otherwise the reads below would fail
  // with a parse message that hides the cause.
  ASSERT_FALSE(expected.empty()) << golden;
  test_support::expect_golden(json::to_text(d), golden);
  // Reads the stored text and a compact one, so the result cannot depend on white space.
  for (const auto& text : {expected, json::to_text(d, json::Layout::Compact)}) {
    auto back = read<Design>(text);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, d);
    // Straight from text gives the same design.
    EXPECT_EQ(json::from_text<Design>(text).value(), d);
  }
  // Compact and pretty hold the same content.
  EXPECT_EQ(parsed(compact(d)), parsed(expected));
}

TEST(NewDesign, Defaults) {
  const Design d = Design::make_default();
  EXPECT_EQ(d.name, "Untitled");
  EXPECT_TRUE(d.objects.empty());
  const std::vector<Thread> threads{
      {"Black", {20, 20, 20}, "", "", 0},      {"Red", {200, 30, 40}, "", "", 0},
      {"Royal Blue", {30, 70, 170}, "", "", 0}, {"Gold", {230, 170, 30}, "", "", 0},
      {"White", {245, 245, 245}, "", "", 0},
  };
  EXPECT_EQ(d.threads, threads);
  EXPECT_EQ(d.hoop, (Hoop{"5×7 in (130×180)", 130, 180, HoopShape::Rect}));
  // Together with the line above, this fixes both the preset's values and its place in the list,
  // which every_record also uses by index.
  EXPECT_EQ(d.hoop, hoop_presets()[1]);
  EXPECT_FALSE(d.backdrop);
  EXPECT_EQ(d.fabric, (Rgb{233, 230, 223}));
  EXPECT_EQ(d.info, Production{});
  EXPECT_EQ(d.sewing, (Sewing{3.0, 12.0, true, true, 2.0, true}));
  EXPECT_EQ(d.next_id, oid(1));
  EXPECT_TRUE(d.guides.empty());
  EXPECT_FALSE(d.guides_locked);
  EXPECT_TRUE(d.arrays.empty());
  EXPECT_TRUE(d.stage_groups.empty());
}

TEST(NewDesign, WritesExactlyNineKeysWithANullBackdrop) {
  // Guides, the lock, arrays and stage groups are left out while they are empty or false. The
  // backdrop differs: it is written as null when there is none.
  const auto text = compact(Design::make_default());
  EXPECT_EQ(keys_of(text), (std::vector<std::string>{"name", "objects", "threads", "hoop", "backdrop", "fabric", "info",
                                                     "sewing", "next_id"}));
  EXPECT_TRUE(parsed(text)["backdrop"].is_null());
  EXPECT_EQ(read<Design>(text).value(), Design::make_default());
}

TEST(DesignForm, GuidesLockedWithoutGuides) {
  Design d = Design::make_default();
  // The lock is written on its own account, even with no guides to lock: nine standing keys plus
  // this one make ten.
  d.guides_locked = true;
  auto keys = keys_of(compact(d));
  EXPECT_EQ(keys.back(), "guides_locked");
  EXPECT_EQ(keys.size(), 10u);
  d.guides = {{true, 1}};
  d.stage_groups = {{oid(3), oids({1, 2})}};
  keys = keys_of(compact(d));
  // The first eight keys, name to sewing, are skipped. Arrays is still empty, so it leaves no gap
  // or null between guides_locked and stage_groups.
  EXPECT_EQ(std::vector<std::string>(keys.begin() + 8, keys.end()),
            (std::vector<std::string>{"next_id", "guides", "guides_locked", "stage_groups"}));
}

// Leaves out the shape, which then reads as Rect. It must stay above minimal_design, whose
// initialiser uses it: objects at namespace scope are initialised in the order they are defined.
const std::string hoop_text = R"({"name":"H","width":130,"height":180})";
const std::string minimal_design =
    R"({"name":"D","objects":[],"threads":[],"hoop":)" + hoop_text + R"(,"next_id":3})";

TEST(DesignForm, MinimalDesignReadsWithEveryDefault) {
  auto d = read<Design>(minimal_design);
  ASSERT_TRUE(d) << d.error().message;
  EXPECT_EQ(d->name, "D");
  EXPECT_EQ(d->hoop, (Hoop{"H", 130.0, 180.0, HoopShape::Rect}));
  EXPECT_FALSE(d->backdrop);
  EXPECT_EQ(d->fabric, (Rgb{233, 230, 223}));
  EXPECT_EQ(d->info, Production{});
  EXPECT_EQ(d->sewing, Sewing{});
  EXPECT_EQ(d->next_id, oid(3));
  EXPECT_TRUE(d->guides.empty());
  EXPECT_FALSE(d->guides_locked);
  EXPECT_TRUE(d->arrays.empty());
  EXPECT_TRUE(d->stage_groups.empty());
  // A null backdrop and an absent one must read alike, since a written design holds the null.
  auto null_backdrop = parsed(minimal_design);
  null_backdrop["backdrop"] = nullptr;
  EXPECT_FALSE(read<Design>(json::write(null_backdrop)).value().backdrop);
}

TEST(DesignForm, EachRequiredKeyMissingNamesIt) {
  // One key is removed per turn from a text that otherwise reads, so the message can have no other
  // cause.
  for (const char* key : {"name", "objects", "threads", "hoop", "next_id"}) {
    auto v = parsed(minimal_design);
    v.erase(key);
    EXPECT_EQ(error_of<Design>(json::write(v)), std::string("missing field `") + key + "`");
  }
  // Several missing: the first in declared order.
  EXPECT_EQ(error_of<Design>(R"({"objects":[],"threads":[],"hoop":)" + hoop_text + "}"), "missing field `name`");
}

TEST(DesignForm, ErrorTable) {
  struct Case {
    const char* key;
    const char* value;
    const char* message;
  };
  // The written form decides between the two kinds of refusal. 5.0 and 5e0 are not whole-number
  // tokens, so the type is wrong even though the value is whole; -1 has the right type but lies
  // outside the range. Null is refused for info, sewing and guides_locked, although all three may
  // be absent.
  const Case cases[] = {
      {"next_id", "5.0", "invalid type: number 5.0, expected a whole number"},
      {"next_id", "5e0", "invalid type: number 5.0, expected a whole number"},
      {"next_id", "-1", "invalid value: number -1, expected a whole number from 0 to 18446744073709551615"},
      {"next_id", R"("5")", R"(invalid type: string "5", expected a whole number)"},
      {"fabric", "[256,0,0]", "invalid value: number 256, expected a whole number from 0 to 255"},
      {"fabric", "[1,2]", "invalid length 2, expected 3 elements"},
      {"fabric", R"({"r":1})", "invalid type: an object, expected a list"},
      {"threads", R"([{"name":"a","rgb":[1,2,3],"needle":300}])",
       "invalid value: number 300, expected a whole number from 0 to 255"},
      {"info", "null", "invalid type: null, expected an object"},
      {"sewing", "null", "invalid type: null, expected an object"},
      {"name", "null", "invalid type: null, expected a string"},
      {"guides_locked", "null", "invalid type: null, expected a boolean"},
      {"backdrop", R"({"path":"a","center":{"x":0,"y":0},"width_mm":1,"visible":true})", "missing field `opacity`"},
      {"hoop", R"({"name":"H","width":1,"height":1,"shape":"Oval"})",
       "unknown variant `Oval`, expected one of `Rect`, `Round`, `Cap`"},
      {"hoop", R"({"name":"H","height":1})", "missing field `width`"},
  };
  for (const auto& c : cases) {
    auto v = parsed(minimal_design);
    // Replaces the key or adds it, as the minimal design has no fabric, info, sewing, backdrop,
    // threads entries or lock to start from.
    v[c.key] = parsed(c.value);
    EXPECT_EQ(error_of<Design>(json::write(v)), c.message) << c.key << ": " << c.value;
  }
  // The describe text of a JSON object may be worded differently; the check above pins it.
}

TEST(DesignForm, KeysAreVisitedInByteOrderAndTheLastRepeatWins) {
  // Without "name" and with a string "next_id", the bad "next_id" is met before the
  // missing-field check, which runs after every key.
  EXPECT_EQ(error_of<Design>(R"({"next_id":"x","objects":[],"threads":[],"hoop":)" + hoop_text + "}"),
            R"(invalid type: string "x", expected a whole number)");
  // Two bad keys: "fabric" sorts before "info", whatever the file order.
  auto v = parsed(minimal_design);
  v["info"] = nullptr;
  v["fabric"] = "white";
  EXPECT_EQ(error_of<Design>(json::write(v)), R"(invalid type: string "white", expected a list)");
  // A repeated key keeps its last occurrence inside a design, at every depth.
  auto d = read<Design>(R"({"name":"A","objects":[],"threads":[],"hoop":{"name":"H","width":1,"height":2,"width":5},)"
                        R"("next_id":1,"name":"B","unknown":{"deep":[1,2]}})");
  ASSERT_TRUE(d) << d.error().message;
  // The later name wins, and the unknown key is passed over together with the nested list it
  // holds.
  EXPECT_EQ(d->name, "B");
  EXPECT_EQ(d->hoop.width, 5.0);
  // Straight from text a repeat is an error naming the key.
  EXPECT_EQ(json::from_text<Design>(R"({"name":"A","name":"B"})").error().message, "duplicate field `name`");
}

TEST(DesignForm, ArrayForm) {
  // Values stand in declared order: name, objects, threads, hoop, backdrop, fabric, info, sewing,
  // next_id. Nine is the shortest form that reads, because next_id is required and comes ninth;
  // the four members after it take their defaults.
  const std::string nine = R"(["D",[],[],)" + hoop_text + R"(,null,[1,2,3],{},{},4])";
  auto d = read<Design>(nine);
  ASSERT_TRUE(d) << d.error().message;
  EXPECT_EQ(d->fabric, (Rgb{1, 2, 3}));
  EXPECT_EQ(d->next_id, oid(4));
  EXPECT_TRUE(d->guides.empty());
  // Eight values end just before next_id. The message reports how many were found against the full
  // 13, not the minimum of nine.
  EXPECT_EQ(error_of<Design>(R"(["D",[],[],)" + hoop_text + R"(,null,[1,2,3],{},{}])"),
            "invalid length 8, expected struct Design with 13 elements");
  // Fourteen values are one more than the design has members, so the surplus is refused and not
  // ignored, unlike an unknown key.
  EXPECT_EQ(error_of<Design>(R"(["D",[],[],)" + hoop_text + R"(,null,[1,2,3],{},{},4,[],false,[],[],1])"),
            "invalid length 14, expected struct Design with 13 elements");
}

TEST(DesignForm, AnIdAtTheTopOfItsRangeIsRefused) {
  // The largest 64-bit value, 2^64 - 1. Adding one to it would wrap to 0, so no later id could
  // follow it.
  const std::string top = std::to_string(std::numeric_limits<std::uint64_t>::max());
  const std::string below = std::to_string(std::numeric_limits<std::uint64_t>::max() - 1);
  auto with = [&](const std::string& key, const std::string& value) {
    auto v = parsed(minimal_design);
    v[key] = parsed(value);
    return json::write(v);
  };
  // Ends right after the id key, so that a number and a closing brace complete the object.
  const std::string obj = R"({"name":"o","shape":{"Path":{"nodes":[],"closed":false}},"style":"Run","params":{},"color":0,"id":)";
  struct Case {
    std::string key;
    std::string value;
    const char* message;
  };
  const Case cases[] = {
      {"next_id", top,
       "the design's `next_id` is 18446744073709551615, the largest there is, so nothing new could be numbered"},
      {"objects", "[" + obj + top + "}]",
       "the design has an object with the id 18446744073709551615, the largest there is, so nothing new could be "
       "numbered after it"},
      {"stage_groups", R"([{"id":)" + top + R"(,"members":[]}])",
       "the design has a stage group with the id 18446744073709551615, the largest there is, so nothing new could be "
       "numbered after it"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of<Design>(with(c.key, c.value)), c.message) << c.key;
  // One below the top still reads. In the object case next_id stays 3, so an object id above
  // next_id is not an error for the reader.
  EXPECT_TRUE(read<Design>(with("next_id", below)));
  EXPECT_TRUE(read<Design>(with("objects", "[" + obj + below + "}]")));
}

// ---- objects ----

const std::string minimal_object =
    R"({"id":4,"name":"Run 4","shape":{"Path":{"nodes":[],"closed":false}},"style":"Run","params":{},"color":2})";

TEST(ObjectForm, MinimalObjectReadsVisibleWithDefaultsAndWritesEightKeys) {
  auto o = read<EmbObject>(minimal_object);
  ASSERT_TRUE(o) << o.error().message;
  EXPECT_TRUE(o->visible);
  EXPECT_EQ(o->seq, Seq{});
  EXPECT_EQ(o->seq.tie_in, tavelo::design::params::Tie::Small);
  EXPECT_FALSE(o->group || o->spec || o->guide || o->manual || o->link || o->role || o->stop_note);
  // The link key and the two caches exist at run time and are not part of the text, so a freshly
  // read object has none of them.
  EXPECT_FALSE(o->link_key);
  EXPECT_FALSE(o->cached_blocks);
  EXPECT_FALSE(o->cached_outlines);
  // Six keys were read but eight are written: visible and seq appear even at their defaults, while
  // empty optional members do not.
  EXPECT_EQ(keys_of(compact(*o)),
            (std::vector<std::string>{"id", "name", "shape", "style", "params", "color", "visible", "seq"}));
}

TEST(ObjectForm, EachRequiredKeyMissingNamesIt) {
  for (const char* key : {"id", "name", "shape", "style", "params", "color"}) {
    auto v = parsed(minimal_object);
    v.erase(key);
    EXPECT_EQ(error_of<EmbObject>(json::write(v)), std::string("missing field `") + key + "`");
  }
  // Both id and name are missing; the message names id, the first in declared order.
  EXPECT_EQ(error_of<EmbObject>(R"({"shape":{"Path":{"nodes":[],"closed":false}},"style":"Run","params":{},"color":0})"),
            "missing field `id`");
}

TEST(ObjectForm, NullAndAbsentOptionalMembers) {
  struct Case {
    const char* key;
    const char* value;  // nullptr: the key is absent
    bool reads;
  };
  // Null means absent for the optional members. Visible and seq are another kind: they may be left
  // out and then take their defaults, but a null for them is an error.
  const Case cases[] = {
      {"group", "null", true},  {"group", nullptr, true},   {"role", "null", true},       {"role", nullptr, true},
      {"spec", "null", true},   {"guide", "null", true},    {"manual", "null", true},     {"link", "null", true},
      {"stop_note", "null", true}, {"visible", nullptr, true}, {"visible", "null", false}, {"seq", "null", false},
      {"color", "1.0", false},  {"color", R"("1")", false}, {"id", "-1", false},          {"id", "2.5", false},
  };
  for (const auto& c : cases) {
    auto v = parsed(minimal_object);
    if (c.value) v[c.key] = parsed(c.value);
    auto o = read<EmbObject>(json::write(v));
    EXPECT_EQ(bool(o), c.reads) << c.key << " " << (c.value ? c.value : "absent");
    if (o) {
      EXPECT_FALSE(o->group || o->role || o->spec || o->guide || o->manual || o->link || o->stop_note);
      EXPECT_TRUE(o->visible);
    }
  }
  auto v = parsed(minimal_object);
  // No conversion takes place between numbers and booleans, so 1 does not count as true.
  v["visible"] = 1;
  EXPECT_EQ(error_of<EmbObject>(json::write(v)), "invalid type: number 1, expected a boolean");
}

TEST(ObjectForm, OptionalMembersAreWrittenInOrderOnlyWhenPresent) {
  EmbObject o = read<EmbObject>(minimal_object).value();
  // Presence decides what is written, not content: an empty note and group 0 both appear. The
  // members are set here in the reverse of the written order, so the output cannot simply follow
  // the assignments.
  o.stop_note = "";
  o.role = Role{RoleKind::CutLine, false, false};
  o.guide = std::vector<Node>{};  // an empty but present list is written
  o.group = 0;
  const auto text = compact(o);
  EXPECT_EQ(keys_of(text), (std::vector<std::string>{"id", "name", "shape", "style", "params", "color", "visible",
                                                     "seq", "group", "guide", "role", "stop_note"}));
  EXPECT_NE(text.find(R"("group":0,"guide":[],"role":{"kind":"CutLine"},"stop_note":"")"), std::string::npos) << text;
  EXPECT_EQ(read<EmbObject>(text).value(), o);
}

TEST(ObjectForm, UnknownKeysAndStylesTheShapeDoesNotAllow) {
  auto v = parsed(minimal_object);
  // Unknown keys are passed over at the top level and inside role and link alike, and they do not
  // come back when the object is written.
  v["colour"] = "red";
  v["role"] = parsed(R"({"kind":"Reference","why":1})");
  v["link"] = parsed(R"({"source":1,"distance":2,"extra":[]})");
  v["style"] = "Tatami";  // an area style on a path: the reader keeps it, the loader repairs it
  auto o = read<EmbObject>(json::write(v));
  ASSERT_TRUE(o) << o.error().message;
  EXPECT_EQ(o->style, Style::Tatami);
  EXPECT_EQ(o->role, (Role{RoleKind::Reference, false, false}));
  EXPECT_EQ(o->link, (OffsetLink{oid(1), 2}));
  // Two known members were read, yet all seven of the link are written, so the defaults in force
  // are stored explicitly.
  EXPECT_EQ(keys_of(compact(o->link.value())).size(), 7u);
}

TEST(ObjectForm, ArrayFormOfFifteenValues) {
  const std::string shape = R"({"Path":{"nodes":[],"closed":true}})";
  // Six values, up to the colour, are enough; visible and the rest take their defaults.
  auto o = read<EmbObject>("[7,\"a\"," + shape + ",\"Satin\",{},1]");
  ASSERT_TRUE(o) << o.error().message;
  EXPECT_EQ(o->id, oid(7));
  EXPECT_TRUE(o->visible);
  // All fifteen positions are filled. Group is the ninth, and nulls hold the places of spec,
  // guide, manual and link so that role and the note land in the last two.
  auto full = read<EmbObject>("[7,\"a\"," + shape +
                              R"(,"Run",{},1,false,{},3,null,null,null,null,{"kind":"CutLine"},"note"])");
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(full->group, 3u);
  EXPECT_EQ(full->stop_note, "note");
  // Five values end before the colour, which is required, so the length is reported.
  EXPECT_EQ(error_of<EmbObject>("[7,\"a\"," + shape + ",\"Run\",{}]"),
            "invalid length 5, expected struct EmbObject with 15 elements");
}

// ---- shapes ----

TEST(ShapeForm, WrittenForms) {
  struct Case {
    Shape shape;
    const char* text;
  };
  // A shape is an object with one key that names its kind. Coordinates keep a decimal point even
  // when whole, a plain corner is written as its position alone, and empty rungs are left out,
  // while an empty node list and a false closed flag are written.
  const Case cases[] = {
      {Path{{corner(1, 2)}, true}, R"({"Path":{"nodes":[{"p":{"x":1.0,"y":2.0}}],"closed":true}})"},
      {Path{}, R"({"Path":{"nodes":[],"closed":false}})"},
      {Area{{{corner(0, 0)}}}, R"({"Area":{"rings":[[{"p":{"x":0.0,"y":0.0}}]]}})"},
      {Column{{corner(0, 0)}, {corner(1, 0)}, {}},
       R"({"Column":{"left":[{"p":{"x":0.0,"y":0.0}}],"right":[{"p":{"x":1.0,"y":0.0}}]}})"},
      {Column{{}, {}, {Rung{{0, 1}, {2, 3}}}},
       R"({"Column":{"left":[],"right":[],"rungs":[[{"x":0.0,"y":1.0},{"x":2.0,"y":3.0}]]}})"},
      {Stitches{{{{1, 1}, ManualCmd::Stop}}}, R"({"Stitches":{"pts":[{"p":{"x":1.0,"y":1.0},"cmd":"Stop"}]}})"},
  };
  // Each text is checked in both directions, so the writer and the reader cannot drift apart
  // together unnoticed.
  for (const auto& c : cases) {
    EXPECT_EQ(compact(c.shape), c.text);
    EXPECT_EQ(read<Shape>(c.text).value(), c.shape) << c.text;
  }
  Lettering l;
  l.text = "A";
  const auto text = compact(Shape{Text(l)});
  // The opening alone is compared, as a lettering has many members; the round trip on the next
  // line covers the others.
  EXPECT_TRUE(text.starts_with(R"({"Text":{"text":"A","origin":)")) << text;
  EXPECT_EQ(std::get<Text>(read<Shape>(text).value()).lettering(), l);
}

TEST(ShapeForm, ReadingRules) {
  EXPECT_EQ(std::get<Column>(read<Shape>(R"({"Column":{"left":[],"right":[]}})").value()).rungs.size(), 0u);
  // The record under the key may itself be an array in declared order, here nodes and then closed.
  EXPECT_EQ(read<Shape>(R"({"Path":[[],true]})").value(), (Shape{Path{{}, true}}));
  EXPECT_EQ(read<Shape>(R"({"Path":{"closed":true,"nodes":[],"more":1}})").value(), (Shape{Path{{}, true}}));
  struct Case {
    const char* text;
    const char* message;
  };
  // The name is looked up before the form is judged: an unknown name as a bare string gives the
  // variant message, while the known name Text gives the message about a map. An object with two
  // keys is refused like one with none.
  const Case cases[] = {
      {R"({"Path":{"nodes":[]}})", "missing field `closed`"},
      {R"({"Path":{"closed":false}})", "missing field `nodes`"},
      {R"({"Area":{}})", "missing field `rings`"},
      {R"({"Column":{"right":[]}})", "missing field `left`"},
      {R"({"Stitches":{}})", "missing field `pts`"},
      {R"({"Text":{}})", "missing field `text`"},
      {R"({"Text":null})", "invalid type: null, expected an object"},
      {R"({"Curve":{}})", "unknown variant `Curve`, expected one of `Path`, `Area`, `Column`, `Text`, `Stitches`"},
      {R"("Curve")", "unknown variant `Curve`, expected one of `Path`, `Area`, `Column`, `Text`, `Stitches`"},
      {R"("Text")", R"(invalid type: string "Text", expected map with a single key)"},
      {R"({"Path":{"nodes":[],"closed":false},"Area":{"rings":[]}})",
       "invalid value: an object, expected map with a single key"},
      {"{}", "invalid value: an object, expected map with a single key"},
      {"[1]", "invalid type: a list, expected string or map"},
      {"true", "invalid type: boolean true, expected string or map"},
      {R"({"Column":{"left":[],"right":[],"rungs":[[{"x":0,"y":0}]]}})", "invalid length 1, expected 2 elements"},
      {R"({"Path":[[]]})", "invalid length 1, expected struct Path with 2 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of<Shape>(c.text), c.message) << c.text;
}

TEST(ShapeForm, EqualShapesGiveEqualCompactBytes) {
  const Design d = every_record();
  for (const auto& o : d.objects) {
    const Shape copy = o.shape.clone();
    // Comparing the written bytes also catches a difference that an equality operator might leave
    // out.
    EXPECT_EQ(compact(copy), compact(o.shape));
    EXPECT_EQ(compact(read<Shape>(json::to_text(o.shape)).value()), compact(o.shape));
  }
}

TEST(ShapeCopy, TextCopyIsDeep) {
  Lettering l;
  l.text = "Ab";
  l.glyphs = {adj(1, 0.5, 0)};
  const Shape source{Text(l)};
  Shape copy = source.clone();
  auto& copied = std::get<Text>(copy).lettering();
  // The addresses must differ, or an edit through the copy would change the source as well.
  EXPECT_NE(&copied, &std::get<Text>(source).lettering());
  copied.text = "Changed";
  copied.glyphs[0].dx = 9;
  EXPECT_EQ(std::get<Text>(source).lettering().text, "Ab");
  EXPECT_EQ(std::get<Text>(source).lettering().glyphs[0].dx, 0.5);
  // A moved-from text still reads as a record.
  Text moved(l);
  Text target(std::move(moved));
  EXPECT_EQ(target.lettering(), l);
  // std::as_const selects the read-only accessor. It must yield an empty record here, because the
  // move has taken the contents away.
  EXPECT_EQ(std::as_const(moved).lettering(), Lettering{});  // NOLINT: moved-from on purpose
}

TEST(ShapePoints, PositionsInOrderWithoutHandles) {
  // The second node has an incoming handle at (1, 1), which must neither be listed nor added to
  // the position.
  const std::vector<Node> nodes{corner(1, 2), Node{{3, 4}, NodeKind::Curve, Pt{1, 1}, std::nullopt}};
  EXPECT_EQ(Shape::points(nodes), (std::vector<Pt>{{1, 2}, {3, 4}}));
  EXPECT_TRUE(Shape::points({}).empty());
}

// ---- copies and caches ----

EmbObject cached_object() {
  // Fills the run-time members by hand, with no stitch generation involved. The caches are shared
  // pointers to const data, so an object that shares one cannot alter it for the others.
  EmbObject o = object(1, "Run 1", Path{{corner(0, 0), corner(5, 0)}, false}, Style::Run, 0);
  tavelo::Block b;
  b.points = {{0, 0}, {5, 0}};
  o.cached_blocks = std::make_shared<const std::vector<tavelo::Block>>(std::vector{b});
  o.cached_outlines = std::make_shared<const tavelo::geom::Rings>(tavelo::geom::Rings{{{0, 0}, {5, 0}, {5, 1}}});
  o.link_key = 77;
  return o;
}

TEST(ObjectCopy, SharesTheCachesAndInvalidatingTheCopyLeavesTheSource) {
  EmbObject source = cached_object();
  EmbObject copy = source.clone();
  EXPECT_EQ(copy.cached_blocks.get(), source.cached_blocks.get());
  EXPECT_EQ(copy.cached_outlines.get(), source.cached_outlines.get());
  // Exactly two owners: the source and the copy. A hidden deep copy would leave 1 here.
  EXPECT_EQ(source.cached_blocks.use_count(), 2);
  EXPECT_EQ(source.cached_outlines.use_count(), 2);
  EXPECT_EQ(copy.link_key, 77u);
  // Dropping the caches releases this object's share and does not touch the data, so the source is
  // again the one owner and can still read its block of two points.
  copy.invalidate();
  EXPECT_FALSE(copy.cached_blocks);
  EXPECT_FALSE(copy.cached_outlines);
  ASSERT_TRUE(source.cached_blocks);
  EXPECT_EQ(source.cached_blocks.use_count(), 1);
  EXPECT_EQ((*source.cached_blocks)[0].points.size(), 2u);
  EXPECT_EQ(source.cached_outlines.use_count(), 1);
  // The other way round: the source dropping its caches leaves the copy's.
  EmbObject second = source.clone();
  source.invalidate();
  ASSERT_TRUE(second.cached_blocks);
  EXPECT_EQ(second.cached_blocks.use_count(), 1);
}

TEST(DesignCopy, CloneSharesOnlyTheObjectCaches) {
  Design d = every_record();
  // Replaces the path with an object that also has id 1, so the offset link and the member lists
  // still name an object that exists.
  d.objects[0] = cached_object();
  Design clone = d.clone();
  EXPECT_EQ(clone, d);
  EXPECT_EQ(clone.objects[0].cached_blocks.get(), d.objects[0].cached_blocks.get());
  EXPECT_EQ(d.objects[0].cached_blocks.use_count(), 2);
  // Editing the source drops its cache; the clone keeps its stitches.
  d.objects[0].invalidate();
  d.objects[0].name = "edited";
  // The lettering is edited in place through a reference, so the clone would show the new text if
  // the two shared their record.
  std::get<Text>(d.objects[3].shape).lettering().text = "edited";
  ASSERT_TRUE(clone.objects[0].cached_blocks);
  EXPECT_EQ(clone.objects[0].name, "Run 1");
  EXPECT_EQ(std::get<Text>(clone.objects[3].shape).lettering().text, "Hé\nyo");
}

TEST(DesignCopy, AWrittenAndReadDesignHasNoCachesOrLinkKeys) {
  Design d = Design::make_default();
  d.objects.push_back(cached_object());
  const auto back = read<Design>(json::to_text(d));
  ASSERT_TRUE(back) << back.error().message;
  ASSERT_EQ(back->objects.size(), 1u);
  EXPECT_FALSE(back->objects[0].cached_blocks);
  EXPECT_FALSE(back->objects[0].cached_outlines);
  EXPECT_FALSE(back->objects[0].link_key);
  // Apart from the run-time fields it is the same object.
  EmbObject expected = d.objects[0];
  expected.invalidate();
  // The link key is cleared here as well, so that the expected object holds no run-time data at
  // all.
  expected.link_key.reset();
  EXPECT_EQ(back->objects[0], expected);
}

// ---- reading design text straight, and the check before a save ----

std::string read_straight(const std::string& text) {
  // Success and failure are folded into one string with different prefixes, so a single comparison
  // covers the outcome, the content and the message.
  auto r = json::from_document<Design>(text);
  return r ? "read: " + compact(*r) : "error: " + r.error().message;
}

std::string read_parsed(const std::string& text) {
  // The reference route: the whole text is parsed first, a repeated key keeping its last value,
  // and the design is then read with keys visited in sorted order. Both settings are needed to
  // match what the direct reader does.
  auto v = json::parse(text, json::Duplicates::KeepLast);
  if (!v) return "error: " + v.error().message;
  auto r = json::from_value<Design>(*v, json::KeyOrder::Sorted);
  return r ? "read: " + compact(*r) : "error: " + r.error().message;
}

// A design read straight from its text is the design its parsed value gives, and a
// damaged text fails with the message reading the parsed value gives, whatever the
// damage: repeated keys, keys out of order, wrong values anywhere, broken syntax.
TEST(DesignJson, ReadingTextStraightAgreesWithTheParsedValue) {
  const Design d = every_record();
  const std::string base[] = {json::to_text(d), json::to_text(d, json::Layout::Compact)};
  for (const auto& text : base) ASSERT_EQ(read_straight(text), "read: " + compact(d));
  // Fragments that can break the syntax or turn up as a misplaced key or value. 1e999 is
  // well-formed JSON but exceeds the range of a double.
  const std::string_view pieces[] = {"{", "}", "[", "]", ",", ":", "\"", "0", "-1", "2.5", "1e999", "null",
                                     "true", "\"id\":", "\"name\":", "\"next_id\":", "\"Path\":", "\"kind\":",
                                     "\"Smooth\"", "\"x\":", " "};
  std::mt19937 rng(11);
  int read = 0;
  for (int round = 0; round < 1500; ++round) {
    // Starts from an undamaged text in each round, pretty and compact in turn, so damage does not
    // pile up.
    std::string text = base[round % 2];
    const std::size_t at = rng() % text.size();
    switch (rng() % 3) {
      // Removes one to six characters; erase stops at the end of the string if fewer are left.
      case 0: text.erase(at, 1 + rng() % 6); break;
      case 1: text.insert(at, pieces[rng() % std::size(pieces)]); break;
      default: {
        // A stretch copied elsewhere: repeated keys and misplaced records.
        const std::size_t from = rng() % text.size();
        // Copies 1 to 80 characters, cut to what remains after the start, and inserts them at the
        // chosen place.
        text.insert(at, text.substr(from, std::min<std::size_t>(1 + rng() % 80, text.size() - from)));
      }
    }
    const auto want = read_parsed(text);
    ASSERT_EQ(read_straight(text), want) << text;
    // Counts the damaged texts that still read. The check after the loop wants more than 50 of the
    // 1500, so the comparison cannot rest on error messages alone.
    read += want.starts_with("read") ? 1 : 0;
  }
  EXPECT_GT(read, 50);
}

// The check before a save answers what reading the written text back answers, with the
// same message, on the design itself.
TEST(DesignJson, StorableAnswersWhatReadingBackAnswers) {
  // Builds a complete design for each case and applies one change to it, so cases do not affect
  // each other.
  const auto with = [](auto change) {
    Design d = every_record();
    change(d);
    return d;
  };
  const Design cases[] = {
      every_record(),
      with([](Design& d) { d.objects[0].style = static_cast<Style>(99); }),
      with([](Design& d) { std::get<Path>(d.objects[0].shape).nodes[0].kind = static_cast<NodeKind>(7); }),
      with([](Design& d) { d.hoop.shape = static_cast<HoopShape>(3); }),
      with([](Design& d) { d.objects[0].params.underlay = {{static_cast<params::UnderlayKind>(9), 0, 1, 0, 2}}; }),
      with([](Design& d) { std::get<Text>(d.objects[3].shape).lettering().font = "a\tb"; }),
      // Not UTF-8: stored repaired, three bytes for each bad one, and so too long.
      with([](Design& d) { std::get<Text>(d.objects[3].shape).lettering().font = std::string(2000, '\xff'); }),
      with([](Design& d) { std::get<Text>(d.objects[3].shape).lettering().font = std::string(1000, '\xff'); }),
      with([](Design& d) { d.next_id = oid(std::numeric_limits<std::uint64_t>::max()); }),
      with([](Design& d) { d.objects[1].id = oid(std::numeric_limits<std::uint64_t>::max()); }),
      with([](Design& d) {
        // Two faults at once: both routes must agree not just that the design is refused but also
        // which fault is reported first.
        d.objects[0].style = static_cast<Style>(99);
        d.next_id = oid(std::numeric_limits<std::uint64_t>::max());
      }),
      with([](Design& d) { d.objects[0].params.spacing = std::nan(""); }),
  };
  int refused = 0;
  for (const auto& d : cases) {
    // JSON has no way to write NaN, so the writer is told to store non-finite numbers as zero;
    // without that, the NaN spacing could not make the trip.
    const auto back = json::from_document<Design>(json::to_text(d, json::Layout::Pretty, json::NonFinite::Zero));
    const auto st = json::storable(d);
    // If the two disagree, exactly one of them holds an error, and the message is taken from that
    // one.
    EXPECT_EQ(st.has_value(), back.has_value()) << (st ? back.error().message : st.error().message);
    if (!st && !back) {
      EXPECT_EQ(st.error().message, back.error().message);
      ++refused;
    }
  }
  // Nine of the twelve designs must be refused by both routes, so the test cannot pass by
  // accepting everything.
  EXPECT_EQ(refused, 9);
}

}  // namespace

}  // namespace design_test
