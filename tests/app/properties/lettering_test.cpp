// The lettering and saved styles cards drawn on the headless host: the font row and its
// popup, the folder panel's answer, the baseline switch, the letters note and the name
// field, and the saved styles card's Save, Overwrite and Paste buttons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <limits>

#include "app/state/commands/command_table.hpp"
#include "app/state/properties/properties_lettering.hpp"
#include "app/state/properties/properties_state.hpp"
#include "panel_support.hpp"
#include "zorl/workflow/flags.hpp"

namespace props_panel_test {
namespace {

// The sideways move of 0.5 makes the entry a real adjustment instead of one holding only default
// values.
design::GlyphAdjust adjust(std::uint64_t index) {
  design::GlyphAdjust g;
  g.index = index;
  g.dx = 0.5;
  return g;
}

namespace fs = std::filesystem;

// The two cards of one text object drawn straight into the panel's column, so they are
// seen whatever the rest of the one-object view draws.
class Cards : public Panel {
 public:
  // The text has two letters and a cap height of 10 mm, which the arc, name field and adjustment
  // tests count on.
  Cards() {
    design::Lettering l = design::Lettering::make("AB", {0, 0}, 10.0);
    id = app().front.design.add(design::Text(std::move(l)), design::params::Style::SatinFill, ThreadIndex{0});
    app().front.selection = {id};
    // A fixed list replaces the machine's own fonts, so the popup has the same rows everywhere.
    // One font lies under /opt and one name starts with an accented capital, for the search tests.
    properties::set_system_fonts(app(), {"/usr/share/fonts/Alpha Sans.ttf", "/usr/share/fonts/Beta Serif.otf",
                                         "/opt/fonts/Gamma Sans Mono.ttf", "/usr/share/fonts/\u00C9lan Script.ttf"});
    app().shipped_fonts.clear();
    frames(2);
  }
  // The interface is rebuilt on every frame, so each call to the driver must be given this same
  // function; a frame without it would hold no cards.
  void draw(gui::Region& root) {
    const gui::Rect all = root.available();
    const gui::Rect column{all.min, {all.min.x + width, all.max.y}};
    auto inner = root.child_at(column, gui::Layout::down(), "props");
    properties::lettering_card(*inner, app(), id);
    properties::saved_styles_card(*inner, app(), id);
  }
  gui::FrameResult frame() {
    return driver.frame([&](gui::Region& root) { draw(root); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Clicks, then draws three frames 0.1 seconds apart, so that what the click opens, closes or
  // changes has time to show before the test looks.
  void click_at(gui::Vec2 at) {
    (void)driver.click(at, [&](gui::Region& root) { draw(root); });
    for (int i = 0; i < 3; ++i) {
      driver.wait(0.1);
      frame();
    }
  }
  void click(std::string_view label) {
    // A failed ASSERT leaves only this helper. The test goes on, with its failure already
    // recorded.
    const gui::AccessNode* n = node(label);
    ASSERT_NE(n, nullptr) << label;
    click_at(gui::centre_of(*n->bounds));
  }
  bool shows(std::string_view label) { return node(label) != nullptr; }
  // Looks the object up at each call and gives a reference into the design itself. Writing through
  // it changes the document at once, but the cards show it only after another frame.
  design::Lettering& lettering() {
    return std::get<design::Text>(app().front.design.get(id)->shape).lettering();
  }
  // The font row's drop-down, not its label cell.
  const gui::AccessNode* font_list() {
    // The row's label cell has the same words as its drop-down, so the role decides between them.
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == "Font" && n.role == gui::Role::ComboBox && n.bounds) return &n;
    }
    return nullptr;
  }
  std::string face() {
    const gui::AccessNode* n = font_list();
    // A missing row gives a readable text in place of a null pointer, so the comparison in the
    // test fails with a clear message.
    return n != nullptr ? n->value : "(no font row)";
  }
  void open_fonts() {
    const gui::AccessNode* n = font_list();
    ASSERT_NE(n, nullptr);
    (void)driver.click(gui::centre_of(*n->bounds), [&](gui::Region& root) { draw(root); });
    frames(3);
  }

  // Set in the constructor before the first frame, because draw hands it to both cards.
  ObjectId id;
};

// Shown for a font picked from an outline font file, but not for the built-in font or a
// predigitized one.
constexpr std::string_view outline_note = "Outline font, stitched by Tavelo. Check its licence allows embroidery.";

TEST(LetteringCard, ANewLetteringShowsTheBuiltInFontAndNoNote) {
  Cards c;
  EXPECT_EQ(c.face(), "Built-in Sans");
  EXPECT_FALSE(c.shows(outline_note));
  EXPECT_TRUE(c.shows("Lettering text"));
  EXPECT_TRUE(c.shows("Pick single letters with the points tool (A) to move, scale or turn them."));
  // The constructor clears no marks, so this also covers its first frames: drawing the cards alone
  // is no edit.
  EXPECT_FALSE(c.marked());
}

TEST(LetteringCard, TheFontPopupFiltersInstalledFontsAndAPickIsWrittenBack) {
  Cards c;
  c.open_fonts();
  EXPECT_TRUE(c.shows("Built-in Sans"));
  EXPECT_TRUE(c.shows("Add a predigitized font folder…"));
  EXPECT_TRUE(c.shows("Alpha Sans"));
  EXPECT_TRUE(c.shows("Beta Serif"));
  EXPECT_TRUE(c.shows("Gamma Sans Mono"));

  // The query matches anywhere in the path, whatever the case: "/opt" holds only Gamma.
  properties_state(c.app()).font_query = "OPT";
  c.frames(2);
  EXPECT_FALSE(c.shows("Alpha Sans"));
  EXPECT_TRUE(c.shows("Gamma Sans Mono"));
  // Only the path of Beta Serif contains this word, so its row is the one left to click among the
  // installed fonts.
  properties_state(c.app()).font_query = "serif";
  c.frames(2);
  EXPECT_FALSE(c.shows("Gamma Sans Mono"));
  c.click("Beta Serif");
  // The lettering stores the full path, while the row shows the file's name without its extension.
  EXPECT_EQ(c.lettering().font, "/usr/share/fonts/Beta Serif.otf");
  EXPECT_TRUE(c.marked());
  EXPECT_EQ(c.face(), "Beta Serif");
  EXPECT_TRUE(c.shows(outline_note));
  EXPECT_FALSE(c.shows("Add a predigitized font folder…")) << "a pick closes the popup";
  EXPECT_EQ(properties_state(c.app()).font_query, "serif") << "the search stays for the next object";

  // Back to the built-in font.
  c.open_fonts();
  // The search kept from the first pick would still be filtering the reopened popup, so it is
  // emptied before the next pick.
  properties_state(c.app()).font_query.clear();
  c.frames(2);
  c.click("Built-in Sans");
  // The built-in font is stored as no font at all, not as a name.
  EXPECT_FALSE(c.lettering().font);
  EXPECT_EQ(c.face(), "Built-in Sans");
}

// Keys typed into the popup's search field filter the list as they come, with case
// folded beyond ASCII: "é" finds "Élan".
TEST(LetteringCard, TypingInTheSearchFieldFiltersTheFontsWhateverTheCase) {
  Cards c;
  c.open_fonts();
  // The search field is the text input right above the popup's first row.
  const auto search_field = [&]() -> const gui::AccessNode* {
    // Serves as a test for the open popup too: without its first row there is no anchor and the
    // result is null.
    const gui::AccessNode* first = c.node("Built-in Sans");
    const gui::AccessNode* best = nullptr;
    if (first == nullptr) return nullptr;
    for (const gui::AccessNode& n : c.driver.ctx().last_access_tree().nodes) {
      // Takes only text inputs that end at or above the top of the first row, with half a unit of
      // slack. The card may have other inputs further up, so the lowest one that fits wins.
      if (n.role != gui::Role::TextInput || !n.bounds || n.bounds->max.y > first->bounds->min.y + 0.5f) continue;
      if (best == nullptr || n.bounds->max.y > best->bounds->max.y) best = &n;
    }
    return best;
  };
  const gui::AccessNode* search = search_field();
  ASSERT_NE(search, nullptr);
  c.click_at(gui::centre_of(*search->bounds));
  ASSERT_NE(search_field(), nullptr) << "a click in the field keeps the popup open";
  struct Step {
    std::string typed;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
  };
  // The typed parts add up: "O" is in every path, through "fonts", and "PT" after it makes "OPT".
  // If the second part replaced the first, "pt" would also match "Script" and the accented font
  // would wrongly stay listed.
  const std::vector<Step> steps{
      {"O", {"Alpha Sans", "Beta Serif", "Gamma Sans Mono"}, {}},
      {"PT", {"Gamma Sans Mono"}, {"Alpha Sans", "Beta Serif", "\u00C9lan Script"}},
  };
  for (const Step& step : steps) {
    c.driver.text(step.typed);
    c.frames(2);
    for (const std::string& f : step.shown) EXPECT_TRUE(c.shows(f)) << step.typed << ": " << f;
    for (const std::string& f : step.hidden) EXPECT_FALSE(c.shows(f)) << step.typed << ": " << f;
  }
  EXPECT_EQ(properties_state(c.app()).font_query, "OPT");

  // Emptied key by key, then a small accented letter for a capital one.
  for (int i = 0; i < 3; ++i) {
    (void)c.driver.tap(gui::Key::Backspace, [&](gui::Region& root) { c.draw(root); });
  }
  c.frames(2);
  // Three Backspaces for the three letters typed above must leave nothing behind.
  EXPECT_TRUE(properties_state(c.app()).font_query.empty());
  c.driver.text("\u00E9lan");
  c.frames(2);
  EXPECT_TRUE(c.shows("\u00C9lan Script"));
  EXPECT_FALSE(c.shows("Alpha Sans"));
  EXPECT_FALSE(c.marked()) << "searching edits nothing";
}

TEST(LetteringCard, ALongFontListDrawsOnlyTheRowsInView) {
  Cards c;
  std::vector<fs::path> many;
  for (int i = 0; i < 1000; ++i) many.emplace_back("/fonts/Face " + std::to_string(i) + ".ttf");
  // Replaces the constructor's list before the popup is first opened.
  properties::set_system_fonts(c.app(), std::move(many));
  c.open_fonts();
  EXPECT_TRUE(c.shows("Face 0"));
  std::size_t drawn = 0;
  // Counts the font rows among the nodes. The drop-down itself is labelled "Font" and so is not
  // counted.
  for (const std::string& l : c.labels()) drawn += l.starts_with("Face ") ? 1u : 0u;
  EXPECT_GT(drawn, 3u);
  // The limits are loose on purpose: far below 1000 shows that unseen rows are skipped, without
  // tying the test to an exact row height.
  EXPECT_LT(drawn, 40u);
}

TEST(LetteringCard, TheFolderPanelsAnswerBecomesTheFontAndIsListed) {
  Cards c;
  // The process id in the name keeps runs at the same time apart. The font folder lies one level
  // deeper, so its own name stays plain "Script".
  const fs::path folder = fs::temp_directory_path() / ("tavelo-lettering-card-" + std::to_string(::getpid())) / "Script";
  fs::create_directories(folder);
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // before the card reads the folder. The one letter file is for U+0041, the letter A, which gives
  // the "1 letter" in the toast.
  std::ofstream(folder / "font.json") << R"({"name":"Script","cap_height_mm":10,"license":"OFL"})";
  std::ofstream(folder / "U+0041.json")
      << R"({"pieces":[{"shape":{"Run":{"pts":[{"x":0,"y":-3},{"x":2,"y":0}]}},"style":"Run","params":{}}]})";
  c.open_fonts();
  zorl::workflow::start_running();
  // The answer has to be waiting before the click that asks for a folder.
  zorl::workflow::queue_answer(folder);
  c.click("Add a predigitized font folder…");
  zorl::workflow::end_running();
  // The folder is read on a job; the card's frames take the font once it is read.
  font_folders(c.app()).wait();
  c.frames(2);
  EXPECT_EQ(c.lettering().font, "stitched:" + folder.string());
  EXPECT_EQ(c.app().library.stitch_fonts, std::vector<std::string>{folder.string()});
  EXPECT_EQ(c.face(), "Script");
  EXPECT_TRUE(c.shows("Script: OFL"));
  EXPECT_FALSE(c.shows(outline_note));
  // Stops here when there is no toast, since back() on an empty list is undefined.
  ASSERT_FALSE(c.app().toasts.empty());
  EXPECT_EQ(c.app().toasts.back().text, "Added Script (1 letter)");
  // 10 mm is inside the font's range: its own note, no warning.
  EXPECT_TRUE(c.shows(font_folders(c.app()).font(folder.string())->size_note()));
  c.open_fonts();
  EXPECT_TRUE(c.shows("Script (predigitized)"));
  // Removes the folder named after the process, and the font folder with it.
  fs::remove_all(folder.parent_path());
}

TEST(LetteringCard, ArcBaselineGetsARadiusOfFourCapHeights) {
  Cards c;
  EXPECT_FALSE(c.shows("Arc radius"));
  c.click("Arc");
  const auto* arc = std::get_if<design::ArcBaseline>(&c.lettering().baseline);
  ASSERT_NE(arc, nullptr);
  // Four times the cap height of 10 mm.
  EXPECT_EQ(arc->radius, 40.0);
  EXPECT_FALSE(arc->inside);
  EXPECT_TRUE(c.shows("Arc radius"));
  c.click("Along the bottom");
  // Read anew from the lettering, since the pointer taken before this click may no longer be
  // valid.
  EXPECT_TRUE(std::get<design::ArcBaseline>(c.lettering().baseline).inside);
  c.click("Straight");
  EXPECT_TRUE(std::holds_alternative<design::StraightBaseline>(c.lettering().baseline));
  EXPECT_FALSE(c.shows("Arc radius"));
}

TEST(LetteringCard, NameFieldsAppendAtTheEndAndPersonalizeRunsItsCommand) {
  Cards c;
  c.click("Insert {name} field");
  c.click("Insert {name} field");
  // Each click adds at the end: "AB" becomes "AB{name}" and then "AB{name}{name}".
  EXPECT_EQ(c.lettering().text, "AB{name}{name}");
  EXPECT_TRUE(c.marked());
  c.click("\xEE\x93\x96  Personalize…");
  // The list holds this one command only, so inserting the fields ran none.
  EXPECT_EQ(c.commands, std::vector<std::string>{"design.personalize"});
}

TEST(LetteringCard, ResetLettersRemovesEveryAdjustment) {
  Cards c;
  // Written straight into the lettering, so frames must run before the note can count it.
  c.lettering().glyphs = {adjust(0)};
  c.frames(2);
  EXPECT_TRUE(c.shows("1 letter adjusted by hand."));
  c.lettering().glyphs.push_back(adjust(1));
  c.frames(2);
  EXPECT_TRUE(c.shows("2 letters adjusted by hand."));
  c.click("Reset letters");
  EXPECT_TRUE(c.lettering().glyphs.empty());
  EXPECT_TRUE(c.shows("Pick single letters with the points tool (A) to move, scale or turn them."));
}

// A number that is not a number equals nothing, itself included; a stored one must
// still leave the lettering unchanged frame after frame, or every idle frame would mark
// the document and take an undo step.
TEST(LetteringCard, AStoredNaNIsNoEditOnIdleFrames) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string name;
    std::function<void(design::Lettering&)> store;
  };
  const std::vector<Case> cases{
      {"cap height", [&](design::Lettering& l) { l.height = nan; }},
      {"letter spacing", [&](design::Lettering& l) { l.letter_spacing = nan; }},
      {"line spacing", [&](design::Lettering& l) { l.line_spacing = nan; }},
      {"rotation", [&](design::Lettering& l) { l.rotation = nan; }},
      {"origin", [&](design::Lettering& l) { l.origin.x = nan; }},
      {"arc radius", [&](design::Lettering& l) { l.baseline = design::ArcBaseline{nan, false}; }},
      {"letter move", [&](design::Lettering& l) { l.glyphs = {adjust(0)}; l.glyphs[0].dx = nan; }},
      {"letter turn and pull",
       [&](design::Lettering& l) {
         // The entry's move stays an ordinary 0.5, so only the turn and the pull are not numbers
         // here.
         l.glyphs = {adjust(1)};
         l.glyphs[0].rotate = nan;
         l.glyphs[0].pull = nan;
       }},
  };
  for (const Case& c : cases) {
    Cards cards;
    c.store(cards.lettering());
    cards.frames(3);
    // The first frames may still settle something after the direct write. Clearing here leaves
    // only the four idle frames below to be judged.
    cards.clear_marks();
    cards.frames(4);
    EXPECT_FALSE(cards.app().front.history.changed) << c.name;
    EXPECT_FALSE(cards.app().front.edited) << c.name;
    EXPECT_FALSE(cards.app().front.replan) << c.name;
  }
}

TEST(SavedStylesCard, SavesUnderATrimmedNameAndThenOffersToOverwrite) {
  Cards c;
  EXPECT_FALSE(c.shows("Copy settings")) << "closed at first";
  c.click("Saved styles");
  ASSERT_TRUE(c.shows("Small text satin (4–7 mm)"));
  EXPECT_TRUE(c.shows("Light tatami"));
  EXPECT_FALSE(c.shows("Stipple background")) << "lettering sews no stipple";
  const gui::AccessNode* paste = c.node("Paste settings");
  ASSERT_NE(paste, nullptr);
  EXPECT_TRUE(paste->disabled) << "nothing copied yet";
  const gui::AccessNode* save = c.node("Save");
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->disabled) << "an empty name";

  // The name ends in a no-break space, so trimming must reach beyond plain ASCII spaces.
  properties_state(c.app()).new_style_name = "  My lettering\u00A0";
  // Save is disabled while the name is empty; these frames let it see the new name before the
  // click.
  c.frames(2);
  c.click("Save");
  ASSERT_EQ(c.app().library.styles.size(), 1u);
  EXPECT_EQ(c.app().library.styles[0].name, "My lettering");
  EXPECT_TRUE(properties_state(c.app()).new_style_name.empty());
  EXPECT_TRUE(c.shows("My lettering"));

  // The trailing space must not count: trimmed, the name equals the saved one, so the button
  // offers to overwrite instead of adding a second style.
  properties_state(c.app()).new_style_name = "My lettering ";
  c.frames(2);
  EXPECT_TRUE(c.shows("Overwrite"));
  c.click("Copy settings");
  // Looked up again, because the node found earlier belongs to a frame that has since been
  // replaced.
  paste = c.node("Paste settings");
  ASSERT_NE(paste, nullptr);
  EXPECT_FALSE(paste->disabled);
}

// The clipboard buttons' tooltips name the keys the key map holds for their commands,
// in this system's words, and follow a rebinding.
TEST(SavedStylesCard, TheClipboardTooltipsAreTheKeyMapsChords) {
  Cards c;
  // The window's key map: the command table's chords.
  c.app().keymap = commands::registry().keymap();
  // Opens the card, which starts closed, and draws it with the key map set just above.
  c.click("Saved styles");
  const auto tip = [&](std::string_view button) {
    const gui::AccessNode* n = c.node(button);
    return n != nullptr ? n->description : std::string("(no button)");
  };
  for (const auto& [button, command] : {std::pair{"Copy settings", "edit.copy_settings"},
                                        std::pair{"Paste settings", "edit.paste_settings"}}) {
    const auto chord = c.app().keymap.shortcut(command);
    ASSERT_TRUE(chord.has_value()) << command;
    EXPECT_EQ(tip(button), chord->display(true)) << button;
    EXPECT_FALSE(tip(button).empty()) << button;
    // These two words name keys on a Mac keyboard and must not appear in the tooltips here.
    EXPECT_EQ(tip(button).find("Option"), std::string::npos) << tip(button);
    EXPECT_EQ(tip(button).find("Cmd"), std::string::npos) << tip(button);
  }
  const auto rebound = zorl::commands::keys::Chord::parse("Ctrl+Shift+F7");
  ASSERT_TRUE(rebound);
  c.app().keymap.set("edit.copy_settings", {*rebound});
  // The tooltip is made as the card is drawn, so the new chord shows only after another frame.
  c.frames(2);
  EXPECT_EQ(tip("Copy settings"), rebound->display(true));
}

}  // namespace
}  // namespace props_panel_test
