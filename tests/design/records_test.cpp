/*
 * Pins the JSON form of the design records: which keys may be left out, what defaults they take,
 * what is written back and how refusals are worded. Texts go in through read, records come out
 * through compact, and whole strings or whole records are compared, so a change of key order or
 * number form fails a test. error_of gives the message of a reading that has to fail, and without
 * makes the texts that lack one key. Other tests check what the records compute: whether points
 * fit a hoop, a backdrop's finished width and the copies of an array that are sewn. The tests
 * share just the constant layout_text and can run in any order.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/records.hpp"
#include "design/records_json.hpp"
#include "design/json_support.hpp"
#include "support/ids.hpp"

namespace json = zorl::core::json;
using namespace tavelo::design;
using tavelo::geom::Pt;
using test_support::oid;
using test_support::oids;

using namespace tavelo::design::testing;

namespace {

// Drops one key from a JSON object text, for the missing-key tables.
std::string without(const std::string& object_text, const std::string& key) {
  // The key is taken out of the parsed value and not cut from the text, so commas, nested objects
  // and the key's place need no care. The rest is written again, so the result may differ in
  // spacing from what came in.
  auto v = json::parse(object_text).value();
  v.erase(key);
  return json::write(v, json::Layout::Compact);
}

// Three of the five keys are left out on reading and come back as "", "" and 0. Writing spells out
// the defaults too, so a short file grows to the full form when it is saved.
TEST(Thread, ReadsDefaultsAndWritesAllFiveKeys) {
  auto t = read<Thread>(R"({"name":"Red","rgb":[200,30,40]})");
  ASSERT_TRUE(t) << t.error().message;
  EXPECT_EQ(*t, (Thread{"Red", {200, 30, 40}, "", "", 0}));
  EXPECT_EQ(compact(*t), R"({"name":"Red","rgb":[200,30,40],"code":"","brand":"","needle":0})");
}

TEST(Thread, ErrorTable) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each rgb part has to be a whole number from 0 to 255 and there have to be three of them. 1.0
  // is refused although its value is whole, because it is written as a fraction. The last two rows
  // use the array form, where both too few and too many elements are refused and the message names
  // the full count of 5.
  const Case cases[] = {
      {R"({"rgb":[1,2,3]})", "missing field `name`"},
      {R"({"name":"a"})", "missing field `rgb`"},
      {R"({"name":"a","rgb":[256,0,0]})", "invalid value: number 256, expected a whole number from 0 to 255"},
      {R"({"name":"a","rgb":[1,2]})", "invalid length 2, expected 3 elements"},
      {R"({"name":"a","rgb":[1,2,3,4]})", "invalid length 4, expected 3 elements"},
      {R"({"name":"a","rgb":[1.0,2,3]})", "invalid type: number 1.0, expected a whole number"},
      {R"({"name":"a","rgb":[1,2,3],"needle":300})", "invalid value: number 300, expected a whole number from 0 to 255"},
      {R"({"name":null,"rgb":[1,2,3]})", "invalid type: null, expected a string"},
      {R"(["a"])", "invalid length 1, expected struct Thread with 5 elements"},
      {R"(["a",[1,2,3],"","",0,7])", "invalid length 6, expected struct Thread with 5 elements"},
  };
  // The input is printed on a failure, since the loop gives no other hint which row it was on.
  for (const auto& c : cases) EXPECT_EQ(error_of<Thread>(c.text), c.message) << c.text;
}

// Whole numbers are accepted for width and height but come back with a decimal point: 130 is read
// as 130.0 and written as 130.0.
TEST(Hoop, ShapeDefaultsToRectAndOtherKeysAreRequired) {
  auto h = read<Hoop>(R"({"name":"H","width":130,"height":180.5})");
  ASSERT_TRUE(h) << h.error().message;
  EXPECT_EQ(*h, (Hoop{"H", 130.0, 180.5, HoopShape::Rect}));
  EXPECT_EQ(compact(*h), R"({"name":"H","width":130.0,"height":180.5,"shape":"Rect"})");
  // Starts from a text with all four keys, so that taking one out leaves exactly one reason to
  // fail.
  const std::string full = R"({"name":"H","width":1,"height":2,"shape":"Cap"})";
  for (const char* key : {"name", "width", "height"}) {
    EXPECT_EQ(error_of<Hoop>(without(full, key)), std::string("missing field `") + key + "`");
  }
  // A variant may also be given as an object with one key and a null value, so {"Round":null}
  // reads the same as "Round".
  EXPECT_EQ(read<Hoop>(R"({"name":"H","width":1,"height":2,"shape":{"Round":null}})")->shape, HoopShape::Round);
  EXPECT_EQ(error_of<Hoop>(R"({"name":"H","width":1,"height":2,"shape":"Oval"})"),
            "unknown variant `Oval`, expected one of `Rect`, `Round`, `Cap`");
  EXPECT_EQ(error_of<Hoop>(R"({"name":"H","width":1,"height":2,"shape":3})"),
            "invalid type: number 3, expected a variant name");
}

// from_text works on the text as it goes along and read works on a parsed value. A parsed object
// holds one value for each key, so read can't see that name came twice: it gets the later "B",
// where from_text refuses the text.
TEST(Hoop, TheTwoReadingPathsTreatARepeatedKeyDifferently) {
  const std::string text = R"({"name":"A","width":1,"height":2,"name":"B"})";
  auto strict = json::from_text<Hoop>(text);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().message, "duplicate field `name`");
  EXPECT_EQ(read<Hoop>(text)->name, "B");
  // Straight from text the keys are visited in file order, so the first bad key is reported.
  const std::string two_bad = R"({"width":"w","height":"h","name":"x"})";
  EXPECT_EQ(json::from_text<Hoop>(two_bad).error().message, R"(invalid type: string "w", expected a number)");
  // The same text with two bad values gives another message here: height is reported although
  // width stands first in the text. Code that shows these messages can't count on both paths
  // naming the same key.
  EXPECT_EQ(error_of<Hoop>(two_bad), R"(invalid type: string "h", expected a number)");
}

TEST(HoopPresets, TheFixedList) {
  const auto presets = hoop_presets();
  // The size is asserted before the list is indexed, because presets[20] would be read past the
  // end of a shorter list.
  ASSERT_EQ(presets.size(), 21u);
  EXPECT_EQ(presets[1], (Hoop{"5×7 in (130×180)", 130, 180, HoopShape::Rect}));
  EXPECT_EQ(presets[0], (Hoop{"4×4 in (100×100)", 100, 100, HoopShape::Rect}));
  // The cap's name gives 60×130 but its width is 130 and its height 60. The sizes have to be taken
  // from the fields, not worked out from the name.
  EXPECT_EQ(presets[8], (Hoop{"Cap (60×130)", 130, 60, HoopShape::Cap}));
  EXPECT_EQ(presets[7], (Hoop{"Oval 5×7 in (130×180)", 130, 180, HoopShape::Round}));
  EXPECT_EQ(presets[20], (Hoop{"Poolin EOX cap front (280×55)", 280, 55, HoopShape::Cap}));
  // Both sides have to be above zero. The whole record is then compared after a round trip, so the
  // name with its non-ASCII sign has to survive as well.
  for (const auto& h : presets) {
    EXPECT_GT(h.width, 0);
    EXPECT_GT(h.height, 0);
    // Every preset survives the library's text reading.
    EXPECT_EQ(json::from_text<Hoop>(json::to_text(h)).value(), h);
  }
}

// Compares the list as a whole, so an added, removed, reordered or renamed row fails here. A
// deliberate change to the presets has to be made in this table too, and in the indexes used by
// the test above.
TEST(HoopPresets, EveryRowInOrder) {
  using enum HoopShape;
  const std::vector<Hoop> want = {
      {"4×4 in (100×100)", 100, 100, Rect},
      {"5×7 in (130×180)", 130, 180, Rect},
      {"6×10 in (160×260)", 160, 260, Rect},
      {"8×8 in (200×200)", 200, 200, Rect},
      {"8×12 in (200×300)", 200, 300, Rect},
      {"Round 4 in (100)", 100, 100, Round},
      {"Round 6 in (150)", 150, 150, Round},
      {"Oval 5×7 in (130×180)", 130, 180, Round},
      {"Cap (60×130)", 130, 60, Cap},
      {"Large 360×200", 360, 200, Rect},
      {"Poolin EOX large frame (500×320)", 500, 320, Rect},
      {"Poolin EOC05 (100×234)", 100, 234, Rect},
      {"Poolin EOC06 (200×280)", 200, 280, Rect},
      {"Poolin EOC07 (200×380)", 200, 380, Rect},
      {"Poolin EOX C6 (60 round)", 60, 60, Round},
      {"Poolin EOX C9 (90 round)", 90, 90, Round},
      {"Poolin EOX C12 (120 round)", 120, 120, Round},
      {"Poolin EOX C18 (180 round)", 180, 180, Round},
      {"Poolin EOX C26 (260×260)", 260, 260, Rect},
      {"Poolin EOX Cmax (360×360)", 360, 360, Rect},
      {"Poolin EOX cap front (280×55)", 280, 55, Cap},
  };
  EXPECT_EQ(hoop_presets(), want);
  // The sign is the multiplication sign U+00D7, not the letter x.
  EXPECT_EQ(hoop_presets()[0].name.substr(1, 2), "\xC3\x97");
}

// Points are measured from the given centre and compared with half the hoop's width and height. In
// a rectangle {60,10} about {10,10} lies 50 from the centre and fits a hoop 100 wide, while
// {-40.1,10} lies 50.1 away and doesn't.
TEST(Hoop, FitsCentred) {
  const Hoop rect{"r", 100, 100, HoopShape::Rect};
  const Hoop cap{"c", 130, 60, HoopShape::Cap};
  const Hoop round{"o", 100, 100, HoopShape::Round};
  const Hoop oval{"v", 130, 180, HoopShape::Round};
  struct Case {
    const Hoop* hoop;
    Pt p;
    Pt centre;
    bool fits;
  };
  // The limit has a small tolerance: 50.0000005 passes and 50.00001 fails against a half width of
  // 50. The cap is judged as a rectangle, since a point in its corner, at about 65 and 30, fits.
  // Round hoops use the ellipse sum (x/a)² + (y/b)²: {35,35} gives 0.49 + 0.49 = 0.98 and fits,
  // {36,36} gives about 1.037 and doesn't. For the oval, {65,1} gives 1 + 1/8100, about 1.00012,
  // which is already past the tolerance.
  const Case cases[] = {
      {&rect, {50.0000005, 0}, {}, true},   {&rect, {50.00001, 0}, {}, false},
      {&rect, {-50, 50}, {}, true},         {&rect, {0, -50.00001}, {}, false},
      {&rect, {60, 10}, {10, 10}, true},    {&rect, {-40.1, 10}, {10, 10}, false},
      {&cap, {65.0000005, 30}, {}, true},   {&cap, {0, 30.00001}, {}, false},
      {&round, {50, 0}, {}, true},          {&round, {50, 0.5}, {}, false},  // 1.0001 > 1.000001
      {&round, {35, 35}, {}, true},         {&round, {36, 36}, {}, false},
      {&oval, {0, 90}, {}, true},           {&oval, {65, 1}, {}, false},
      {&oval, {0, 90}, {0, -1}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.hoop->fits_centred(std::vector<Pt>{c.p}, c.centre), c.fits) << c.hoop->name << " " << c.p.x << "," << c.p.y;
  }
  // With no points there is nothing outside, so the answer is true.
  EXPECT_TRUE(rect.fits_centred(std::vector<Pt>{}, {}));
  // One point outside is enough to fail, even between points that fit, so the check can't look at
  // the first or last point alone.
  EXPECT_FALSE(rect.fits_centred(std::vector<Pt>{{0, 0}, {70, 0}, {0, 0}}, {}));
  const Pt inside[] = {{1, 1}, {-49, 49}};
  EXPECT_TRUE(rect.fits_centred(inside, {}));
}

// A backdrop has no default for these five keys: each is taken out in turn and has to be reported
// by name.
TEST(Backdrop, EveryKeyIsRequiredAndOpacityIsWrittenAsAFloat) {
  // 0.8f is not exactly 0.8. Widened to a double and written in full it would read
  // 0.800000011920929, so the expected 0.8 shows that the writer uses the shortest form for a
  // float.
  const Backdrop b{"art/cat.png", {1.5, -2}, 80, 0.8f, true};
  const std::string text = compact(b);
  EXPECT_EQ(text, R"({"path":"art/cat.png","center":{"x":1.5,"y":-2.0},"width_mm":80.0,"opacity":0.8,"visible":true})");
  EXPECT_EQ(read<Backdrop>(text).value(), b);
  for (const char* key : {"path", "center", "width_mm", "opacity", "visible"}) {
    EXPECT_EQ(error_of<Backdrop>(without(text, key)), std::string("missing field `") + key + "`");
  }
  // Beyond the float range it would be written back as null and never read again.
  EXPECT_EQ(error_of<Backdrop>(R"({"path":"a","center":{"x":0,"y":0},"width_mm":1,"opacity":1e300,"visible":true})"),
            "invalid value: number 1e300, expected a number within the range of a 32-bit float");
  EXPECT_EQ(error_of<Backdrop>(R"(["a",{"x":0,"y":0},1,-1e39,true])"),
            "invalid value: number -1e39, expected a number within the range of a 32-bit float");
  // The largest float is about 3.4e38, so 3e38 is kept while 1e300 and -1e39 above are refused.
  // The bound is on the size of the number and holds for both signs.
  EXPECT_EQ(read<Backdrop>(R"(["a",{"x":0,"y":0},1,3e38,true])").value().opacity, 3e38f);
}

// Files kept before the share sewn was stored hold five keys: the image lies where they
// put it, and its finished width is its whole width, as it always was. A measured share
// is written and read back; the whole width is never written, so those files keep their
// form when saved again.
TEST(Backdrop, TheShareSewnIsWrittenOnlyOnceMeasuredAndOldFormsReadAsTheWholeWidth) {
  // Each row gives a text, the fields it reads as, the finished width that follows from them and
  // the exact text written back.
  struct Case {
    const char* name;
    const char* text;
    double width;
    double share;
    double finished;
    const char* written;
  };
  // The finished width is width times share: 240 × 0.375 = 90. A share of 0 or -2 gives the whole
  // 90 instead of 0 or -180. Of the shares here 1 is the one left out on writing; 0 and -2 are
  // written back as they were read.
  const Case cases[] = {
      {"an old file's five keys", R"({"path":"a.png","center":{"x":1.5,"y":-2.0},"width_mm":90.0,"opacity":0.3,"visible":true})",
       90.0, 1.0, 90.0,
       R"({"path":"a.png","center":{"x":1.5,"y":-2.0},"width_mm":90.0,"opacity":0.3,"visible":true})"},
      {"an old file's array", R"(["a.png",{"x":1.5,"y":-2.0},90.0,0.3,true])", 90.0, 1.0, 90.0,
       R"({"path":"a.png","center":{"x":1.5,"y":-2.0},"width_mm":90.0,"opacity":0.3,"visible":true})"},
      {"a measured share",
       R"({"path":"a.png","center":{"x":1.5,"y":-2.0},"width_mm":240.0,"opacity":0.3,"visible":true,"sewn_share":0.375})",
       240.0, 0.375, 90.0,
       R"({"path":"a.png","center":{"x":1.5,"y":-2.0},"width_mm":240.0,"opacity":0.3,"visible":true,"sewn_share":0.375})"},
      {"the whole width written out",
       R"({"path":"a.png","center":{"x":1.5,"y":-2.0},"width_mm":90.0,"opacity":0.3,"visible":true,"sewn_share":1})",
       90.0, 1.0, 90.0,
       R"({"path":"a.png","center":{"x":1.5,"y":-2.0},"width_mm":90.0,"opacity":0.3,"visible":true})"},
      // A hand-edited share that is no part of the width counts as the whole of it.
      {"a share of nothing",
       R"({"path":"a.png","center":{"x":1.5,"y":-2.0},"width_mm":90.0,"opacity":0.3,"visible":true,"sewn_share":0})",
       90.0, 0.0, 90.0,
       R"({"path":"a.png","center":{"x":1.5,"y":-2.0},"width_mm":90.0,"opacity":0.3,"visible":true,"sewn_share":0.0})"},
      {"a share below nothing",
       R"({"path":"a.png","center":{"x":1.5,"y":-2.0},"width_mm":90.0,"opacity":0.3,"visible":true,"sewn_share":-2})",
       90.0, -2.0, 90.0,
       R"({"path":"a.png","center":{"x":1.5,"y":-2.0},"width_mm":90.0,"opacity":0.3,"visible":true,"sewn_share":-2.0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto b = read<Backdrop>(c.text);
    ASSERT_TRUE(b) << b.error().message;
    EXPECT_EQ(b->center, (Pt{1.5, -2.0}));
    EXPECT_EQ(b->width_mm, c.width);
    // The field keeps the share as given, even when it is zero or negative. The correction is made
    // in finished_width, so code that multiplies by sewn_share itself would get another result.
    EXPECT_EQ(b->sewn_share, c.share);
    EXPECT_EQ(finished_width(*b), c.finished);
    EXPECT_EQ(compact(*b), c.written);
  }
  EXPECT_EQ(error_of<Backdrop>(R"({"path":"a","center":{"x":0,"y":0},"width_mm":1,"opacity":1,"visible":true,"sewn_share":"half"})"),
            "invalid type: string \"half\", expected a number");
  // The array form counts the share as a sixth element. Five elements are accepted, as the old
  // array in the table shows, but seven are too many.
  EXPECT_EQ(error_of<Backdrop>(R"(["a",{"x":0,"y":0},1,1,true,0.5,7])"),
            "invalid length 7, expected struct Backdrop with 6 elements");
}

// The sheet's finished width moves the image, not the share: what is sewn of the artwork
// is the same part of it at any size.
TEST(Backdrop, SettingTheFinishedWidthScalesTheImageAndKeepsTheShare) {
  struct Case {
    double share;
    double finished;
    double width;
  };
  // The new image width is the finished width divided by the share: 90 / 0.375 = 240 and 30 / 0.5
  // = 60. With a share of 0 the finished width is used as it is, 50 giving 50, so there is no
  // division by zero.
  const Case cases[] = {{1.0, 120.0, 120.0}, {0.375, 90.0, 240.0}, {0.5, 30.0, 60.0}, {0.0, 50.0, 50.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.share);
    // The starting width of 10 matches none of the expected widths, so a call that left the image
    // alone would fail on every row.
    Backdrop b{"a.png", {3, 4}, 10.0, 0.5f, true, c.share};
    set_finished_width(b, c.finished);
    EXPECT_DOUBLE_EQ(b.width_mm, c.width);
    EXPECT_EQ(b.sewn_share, c.share);
    EXPECT_DOUBLE_EQ(finished_width(b), c.finished);
    EXPECT_EQ(b.center, (Pt{3, 4}));
  }
}

// Every key has a default here, so {} is a complete text, and writing the default record gives all
// six keys.
TEST(Production, EmptyObjectReadsAsDefaultAndAllSixKeysAreWritten) {
  auto p = read<Production>("{}");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, Production{});
  EXPECT_EQ(compact(*p),
            R"({"revision":0,"notes":"","fabric":"","stabilizer":"","customer":"","thread_weight":0})");
  EXPECT_EQ(error_of<Production>(R"({"thread_weight":65536})"),
            "invalid value: number 65536, expected a whole number from 0 to 65535");
  // revision takes the full range of 32 unsigned bits and thread_weight that of 16. The largest
  // value has to be read without loss; -1 and 65536 have to be refused and not wrapped round.
  EXPECT_EQ(read<Production>(R"({"revision":4294967295})")->revision, 4294967295u);
  EXPECT_EQ(error_of<Production>(R"({"revision":-1})"),
            "invalid value: number -1, expected a whole number from 0 to 4294967295");
}

// at may be negative and may be given as a whole number, but is written with a decimal point.
TEST(Guide, BothKeysRequired) {
  EXPECT_EQ(read<Guide>(R"({"down":true,"at":-12.5})").value(), (Guide{true, -12.5}));
  EXPECT_EQ(error_of<Guide>(R"({"down":true})"), "missing field `at`");
  EXPECT_EQ(error_of<Guide>(R"({"at":1})"), "missing field `down`");
  EXPECT_EQ(compact(Guide{false, 3}), R"({"down":false,"at":3.0})");
}

// A flag that is off is left out, and an absent flag reads as off, so each row has to come back as
// the same role. A flag that was off by default but not read that way would break the second
// check.
TEST(Role, FlagsAreWrittenOnlyWhenOn) {
  struct Case {
    Role role;
    const char* text;
  };
  const Case cases[] = {
      {{RoleKind::CutLine, false, false}, R"({"kind":"CutLine"})"},
      {{RoleKind::Reference, true, false}, R"({"kind":"Reference","hidden":true})"},
      {{RoleKind::Reference, false, true}, R"({"kind":"Reference","unlocked":true})"},
      {{RoleKind::CutLine, true, true}, R"({"kind":"CutLine","hidden":true,"unlocked":true})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compact(c.role), c.text);
    EXPECT_EQ(read<Role>(c.text).value(), c.role);
  }
}

TEST(Role, ReadingRules) {
  // Unknown keys are skipped whatever they hold, here an array with an object inside it.
  EXPECT_EQ(read<Role>(R"({"kind":{"Reference":null},"extra":[1,{"a":2}]})").value(), (Role{RoleKind::Reference}));
  EXPECT_EQ(error_of<Role>(R"({"hidden":true})"), "missing field `kind`");
  EXPECT_EQ(error_of<Role>(R"({"kind":"Cut"})"), "unknown variant `Cut`, expected one of `CutLine`, `Reference`");
  EXPECT_EQ(error_of<Role>(R"({"kind":{"CutLine":true}})"), "invalid type: boolean true, expected null");
  // The object form of a variant needs exactly one key, so both an empty object and one with two
  // known names are refused. Here just the refusal is checked, not its wording.
  EXPECT_FALSE(read<Role>(R"({"kind":{}})"));
  EXPECT_FALSE(read<Role>(R"({"kind":{"CutLine":null,"Reference":null}})"));
  EXPECT_FALSE(read<Role>(R"({"kind":1})"));
  // null does not stand for an absent flag: leaving hidden out gives false, but writing null for
  // it is an error.
  EXPECT_EQ(error_of<Role>(R"({"kind":"CutLine","hidden":null})"), "invalid type: null, expected a boolean");
}

TEST(ManualStitch, BothKeysRequired) {
  EXPECT_EQ(compact(ManualStitch{{1, 2}, ManualCmd::Trim}), R"({"p":{"x":1.0,"y":2.0},"cmd":"Trim"})");
  EXPECT_EQ(error_of<ManualStitch>(R"({"p":{"x":1,"y":2}})"), "missing field `cmd`");
  EXPECT_EQ(error_of<ManualStitch>(R"({"cmd":"Stop"})"), "missing field `p`");
  EXPECT_EQ(error_of<ManualStitch>(R"({"p":{"x":1,"y":2},"cmd":"Cut"})"),
            "unknown variant `Cut`, expected one of `Stitch`, `Jump`, `Trim`, `Stop`");
  // The point inside the array is still an object, and the command may use its object form there
  // too.
  EXPECT_EQ(read<ManualStitch>(R"([{"x":1,"y":2},{"Jump":null}])").value(), (ManualStitch{{1, 2}, ManualCmd::Jump}));
  EXPECT_EQ(error_of<ManualStitch>(R"([{"x":1,"y":2}])"), "invalid length 1, expected struct ManualStitch with 2 elements");
}

TEST(OffsetLink, DefaultsAndAlwaysSevenKeys) {
  auto l = read<OffsetLink>(R"({"source":7,"distance":-1.5,"unknown":true})");
  ASSERT_TRUE(l) << l.error().message;
  EXPECT_EQ(*l, (OffsetLink{oid(7), -1.5, OffsetCorners::Round, 4.0, true, OffsetSides::Both, OffsetEnds::Round}));
  EXPECT_EQ(compact(*l),
            R"({"source":7,"distance":-1.5,"corners":"Round","mitre_limit":4.0,"holes":true,"sides":"Both","ends":"Round"})");
  // Every field with a default holds another value here. A key that was not written, or not read
  // back, would fall back to its default and make the comparison fail.
  const OffsetLink other{oid(1), 2, OffsetCorners::Bevel, 1.5, false, OffsetSides::One, OffsetEnds::Flat};
  EXPECT_EQ(read<OffsetLink>(compact(other)).value(), other);
  // The array form may stop after the two required elements, and the other five take their
  // defaults. One element is too few, and the message still names the full seven.
  EXPECT_EQ(read<OffsetLink>("[3, 2.5]").value(), (OffsetLink{oid(3), 2.5}));
  EXPECT_EQ(error_of<OffsetLink>("[3]"), "invalid length 1, expected struct OffsetLink with 7 elements");
  EXPECT_EQ(error_of<OffsetLink>(R"({"distance":1})"), "missing field `source`");
  EXPECT_EQ(error_of<OffsetLink>(R"({"source":1})"), "missing field `distance`");
  EXPECT_EQ(error_of<OffsetLink>(R"({"source":1,"distance":1,"corners":"Miter"})"),
            "unknown variant `Miter`, expected one of `Round`, `Mitre`, `Bevel`");
  EXPECT_EQ(error_of<OffsetLink>(R"({"source":1,"distance":1,"sides":"Left"})"),
            "unknown variant `Left`, expected one of `Both`, `One`");
  EXPECT_EQ(error_of<OffsetLink>(R"({"source":1,"distance":1,"ends":"Square"})"),
            "unknown variant `Square`, expected one of `Round`, `Flat`");
  // source is an unsigned 64-bit number, so a negative one is refused before it can become a huge
  // id.
  EXPECT_EQ(error_of<OffsetLink>(R"({"source":-1,"distance":1})"),
            "invalid value: number -1, expected a whole number from 0 to 18446744073709551615");
}

// Written exactly as the compact writer gives it, with the same key order and 30.0 instead of 30,
// because tests compare it with written output and also put it inside larger texts. An edit to its
// spacing, order or numbers has to keep to that form.
const std::string layout_text =
    R"({"circle":false,"columns":3,"rows":2,"count":5,"spacing":["Pitch","Gap"],"across":30.0,"down":25.5,)"
    R"("radius":40.0,"angle":-90.0,"centred":true})";

TEST(ArrayLayout, EveryKeyIsRequired) {
  auto l = read<ArrayLayout>(layout_text);
  ASSERT_TRUE(l) << l.error().message;
  EXPECT_EQ(l->spacing[0], Spacing::Pitch);
  EXPECT_EQ(l->spacing[1], Spacing::Gap);
  EXPECT_EQ(l->count, 5u);
  EXPECT_EQ(compact(*l), layout_text);
  for (const char* key :
       {"circle", "columns", "rows", "count", "spacing", "across", "down", "radius", "angle", "centred"}) {
    EXPECT_EQ(error_of<ArrayLayout>(without(layout_text, key)), std::string("missing field `") + key + "`");
  }
}

TEST(ArrayLayout, SpacingAndCountRules) {
  // Puts another JSON value in place of one key's value. The value is itself parsed, so a string
  // has to be passed with its quotes.
  auto with = [](const std::string& key, const std::string& value) {
    auto v = json::parse(layout_text).value();
    v[key] = json::parse(value).value();
    return json::write(v, json::Layout::Compact);
  };
  EXPECT_EQ(error_of<ArrayLayout>(with("spacing", R"(["Gap"])")), "invalid length 1, expected 2 elements");
  EXPECT_EQ(error_of<ArrayLayout>(with("spacing", R"(["Gap","Gap","Gap"])")), "invalid length 3, expected 2 elements");
  EXPECT_EQ(error_of<ArrayLayout>(with("spacing", R"(["Gap","Space"])")),
            "unknown variant `Space`, expected one of `Gap`, `Pitch`");
  EXPECT_EQ(error_of<ArrayLayout>(with("count", "-1")),
            "invalid value: number -1, expected a whole number from 0 to 4294967295");
  EXPECT_EQ(read<ArrayLayout>(with("across", "30"))->across, 30.0);
}

// skipped may be absent and then reads as empty, and an empty list is left out again on writing.
// order also has a default, but is written even when it holds it.
TEST(ArrayRec, AbsentSkippedAndOrderAndTheWrittenForm) {
  const std::string text = R"({"id":9,"members":[1,2],"layout":)" + layout_text + R"(,"offsets":[[0,0],[-15,230]]})";
  auto a = read<ArrayRec>(text);
  ASSERT_TRUE(a) << a.error().message;
  EXPECT_TRUE(a->skipped.empty());
  EXPECT_EQ(a->order, ArrayOrder::Stages);
  // (-15, 230) tenths: 1.5 mm left of and 23 mm below the repeated objects.
  EXPECT_EQ(a->offsets[1], (CopyOffset{-15, 230}));
  EXPECT_EQ(a->offsets[1].first / 10.0, -1.5);
  EXPECT_EQ(a->offsets[1].second / 10.0, 23.0);
  EXPECT_EQ(compact(*a), R"({"id":9,"members":[1,2],"layout":)" + layout_text +
                             R"(,"offsets":[[0,0],[-15,230]],"order":"Stages"})");
  // With both fields changed, skipped appears, and it has to stand before order.
  a->skipped = {1};
  a->order = ArrayOrder::Copies;
  const auto back = compact(*a);
  EXPECT_NE(back.find(R"("skipped":[1],"order":"Copies")"), std::string::npos) << back;
  EXPECT_EQ(read<ArrayRec>(back).value(), *a);
}

TEST(ArrayRec, ErrorTable) {
  // A valid text with two copies, from which each refusal below is made by one change.
  const std::string base = R"({"id":9,"members":[1],"layout":)" + layout_text + R"(,"offsets":[[0,0],[300,0]]})";
  for (const char* key : {"id", "members", "layout", "offsets"}) {
    EXPECT_EQ(error_of<ArrayRec>(without(base, key)), std::string("missing field `") + key + "`");
  }
  auto with_offsets = [&](const std::string& offsets) {
    auto v = json::parse(base).value();
    v["offsets"] = json::parse(offsets).value();
    return json::write(v, json::Layout::Compact);
  };
  // Offsets are kept as signed 32-bit whole numbers in tenths of a millimetre. Both ends of the
  // range are accepted, one past the end is refused, and so is a fraction such as 1.5.
  EXPECT_EQ(error_of<ArrayRec>(with_offsets("[[2147483648,0]]")),
            "invalid value: number 2147483648, expected a whole number from -2147483648 to 2147483647");
  EXPECT_TRUE(read<ArrayRec>(with_offsets("[[-2147483648,2147483647]]")));
  EXPECT_EQ(error_of<ArrayRec>(with_offsets("[[1]]")), "invalid length 1, expected 2 elements");
  EXPECT_EQ(error_of<ArrayRec>(with_offsets("[[1,2,3]]")), "invalid length 3, expected 2 elements");
  EXPECT_EQ(error_of<ArrayRec>(with_offsets("[[1.5,2]]")), "invalid type: number 1.5, expected a whole number");
  auto v = json::parse(base).value();
  v["order"] = "Rows";
  EXPECT_EQ(error_of<ArrayRec>(json::write(v)), "unknown variant `Rows`, expected one of `Stages`, `Copies`");
  // The array form needs at least "id" to "offsets".
  EXPECT_EQ(error_of<ArrayRec>(R"([9,[1],)" + layout_text + "]"),
            "invalid length 3, expected struct ArrayRec with 6 elements");
  // Four elements are enough: skipped and order stand last and take their defaults.
  auto arr = read<ArrayRec>(R"([9,[1],)" + layout_text + R"(,[[0,0]]])");
  ASSERT_TRUE(arr) << arr.error().message;
  EXPECT_EQ(arr->order, ArrayOrder::Stages);
}

TEST(ArrayRec, SewnCopies) {
  struct Case {
    std::size_t offsets;
    std::vector<std::uint64_t> skipped;
    std::vector<std::size_t> sewn;
  };
  // The result is the indexes from 0 up to the number of offsets, less the skipped ones. Index 0
  // stays even when it is listed, an index past the end such as 7 does nothing, and {3, 1, 3} on
  // four offsets gives {0, 2}, so order and repeats don't matter. Without offsets the result is
  // empty.
  const Case cases[] = {
      {3, {}, {0, 1, 2}},  {3, {1}, {0, 2}},    {3, {0}, {0, 1, 2}}, {3, {7}, {0, 1, 2}},
      {0, {}, {}},         {1, {0}, {0}},       {4, {3, 1, 3}, {0, 2}},
  };
  for (const auto& c : cases) {
    ArrayRec a;
    // The offsets are all alike, because their number decides the result and not their values.
    a.offsets.assign(c.offsets, CopyOffset{0, 0});
    a.skipped = c.skipped;
    EXPECT_EQ(a.sewn(), c.sewn) << c.offsets;
  }
}

// An empty member list is accepted as a value; the second refusal is about id alone. Member ids
// follow the rule for whole numbers, so 1.0 is refused.
TEST(StageGroup, Form) {
  const StageGroup g{oid(12), oids({3, 4})};
  EXPECT_EQ(compact(g), R"({"id":12,"members":[3,4]})");
  EXPECT_EQ(read<StageGroup>(compact(g)).value(), g);
  EXPECT_EQ(error_of<StageGroup>(R"({"id":1})"), "missing field `members`");
  EXPECT_EQ(error_of<StageGroup>(R"({"members":[]})"), "missing field `id`");
  EXPECT_EQ(error_of<StageGroup>(R"({"id":1,"members":[1.0]})"), "invalid type: number 1.0, expected a whole number");
}

}  // namespace
