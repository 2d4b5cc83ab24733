// The saved styles card's model: the styles listed per shape, the one trim, the Save or
// Overwrite rule, the requests carried out (the library saved, or its failure told
// once), and the settings clipboard.
#include "app/state/properties/properties_saved.hpp"

#include <gtest/gtest.h>

#include "app/state/core/menu_action.hpp"
#include "app/state/properties/properties_state.hpp"
#include "app/state/properties/selection_edits.hpp"
#include "app/state/props_fixture.hpp"
#include "ops/copy_settings.hpp"
#include "app/state/commands/exec.hpp"

namespace props_test {
namespace {

namespace pr = tavelo::app::properties;
using tavelo::production::SavedStyle;
using Toasts = std::vector<std::pair<std::string, bool>>;

// Trimming goes by whole characters of the UTF-8 text. The three bytes of U+3000 come off an end
// together, while the first two of them alone stay. Blanks inside a name are kept, so "two  words"
// keeps both of its spaces.
TEST(SavedStyleNames, OneTrimTakesUnicodeWhiteSpaceFromBothEnds) {
  struct Case {
    std::string text;
    std::string want;
  };
  const std::vector<Case> cases{
      {"", ""},
      {"   ", ""},
      {"\t\n Mine \r\n", "Mine"},
      {"\u00A0\u3000Mine\u2003", "Mine"},
      {"\u2028My style\u202F", "My style"},
      {" two  words ", "two  words"},
      {"Caf\u00E9 ", "Caf\u00E9"},
      {" \xff ", "\xff"},          // broken bytes are kept, not trimmed
      {"\xe3\x80", "\xe3\x80"},    // half an ideographic space is no space
      {"\u200B", "\u200B"},        // a zero-width space is not white space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pr::trim_name(c.text), c.want);
  }
}

// The name is trimmed before it is judged. The first flag is false for a name that trims to
// nothing, and the second is true when the trimmed name equals one in the library, so "Mine" with
// blanks before it and a no-break space after it is still an overwrite.
TEST(SavedStyleNames, SaveOrOverwriteFollowsThePersonsOwnStylesOnly) {
  tavelo::production::Library library;
  // saved_list adds the built-in styles by itself, so the library here holds just the person's
  // own.
  library.styles = {SavedStyle{"Mine", Style::Tatami, Params::for_style(Style::Tatami)}};
  const pr::SavedList list = pr::saved_list(library);
  struct Case {
    std::string name;
    pr::SaveButton want;
  };
  const std::vector<Case> cases{
      {"", {false, false}},
      {"   ", {false, false}},
      {"\u3000\t", {false, false}},
      {"New one", {true, false}},
      {"Light tatami", {true, false}},  // a built-in name saves a style of the person's own
      {"Mine", {true, true}},
      {"  Mine\u00A0", {true, true}},
      {"mine", {true, false}},  // names match exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pr::save_button(list, c.name), c.want);
  }
  EXPECT_EQ(pr::SaveButton({true, true}).label(), "Overwrite");
  EXPECT_EQ(pr::SaveButton({true, false}).label(), "Save");
}

// GoogleTest builds a new fixture for each test, so saves starts at 0 and no style added by one
// test is seen by the next.
class SavedStyles : public ::testing::Test, public PropsTest {
 public:
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& s : app.library.styles) out.push_back(s.name);
    return out;
  }
  // A library save that succeeds, or fails with a message, and counts its calls.
  pr::StoreLibrary store(bool ok) {
    // Captures the fixture by pointer to count into saves, so the returned function must not
    // outlive the test.
    return [this, ok]() -> tavelo::Status {
      ++saves;
      if (ok) return {};
      return tavelo::fail_with("the disk is full");
    };
  }
  // Writes straight to the library, past apply_saved, so it raises no toast and doesn't count in
  // saves. It doesn't look for a name already there, which lets a test set up duplicates.
  void add_own(std::string name, Style style) { app.library.styles.push_back({std::move(name), style, Params::for_style(style)}); }
  int saves = 0;
};

TEST_F(SavedStyles, ListsOnlyWhatTheShapeCanSew) {
  add_own("My run", Style::Run);
  add_own("My fill", Style::Tatami);
  const pr::SavedList list = pr::saved_list(app.library);
  ASSERT_EQ(list.builtin, tavelo::production::builtin_styles().size());
  // builtin is a count and also the index of the first own style, because the built-in ones come
  // first. The index one below it is the last built-in style.
  EXPECT_TRUE(list.own(list.builtin));
  EXPECT_FALSE(list.own(list.builtin - 1));
  struct Case {
    std::string name;
    ObjectId id;
  };
  const std::vector<Case> cases{{"running path", ids.grouped_a}, {"area", ids.holed}, {"offset area", ids.offset},
                                {"column", ids.column}, {"text", ids.text}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto allowed = object(c.id).allowed_styles();
    // The result holds indices into list.styles, not styles, so the same number serves both to
    // reach the style and to ask own() about it.
    const auto listed = pr::listed_styles(list, allowed);
    std::size_t fitting = 0;
    for (const auto& s : list.styles) fitting += std::ranges::count(allowed, s.style) > 0 ? 1u : 0u;
    // The count and the loop below need each other: the count alone would accept a wrong style in
    // place of a right one, and the loop alone would accept a list with styles left out.
    EXPECT_EQ(listed.size(), fitting);
    for (const std::size_t i : listed) EXPECT_GT(std::ranges::count(allowed, list.styles[i].style), 0);
  }
  EXPECT_EQ(pr::listed_styles(list, object(ids.offset).allowed_styles()).size(), list.styles.size());
  // Built-in first, then the person's own in library order.
  const auto path = pr::listed_styles(list, object(ids.grouped_a).allowed_styles());
  // "My fill" was added later but is a tatami, which a path can't sew, so the last entry left is
  // "My run".
  EXPECT_EQ(list.styles[path.back()].name, "My run");
}

TEST_F(SavedStyles, SaveReplacesEveryStyleOfTheNameAtTheEndAndEmptiesTheBox) {
  add_own("Mine", Style::Run);
  add_own("Other", Style::Run);
  add_own("Mine", Style::Bean);
  // Differs from the tatami default of 0.45, so the check below can tell the object's own settings
  // from the defaults of its style.
  object(ids.holed).params.spacing = 0.33;
  properties_state(app).new_style_name = "\u00A0 Mine ";
  pr::apply_saved(app, ids.holed, {.save = true}, store(true));
  // Both old entries named "Mine" go, the run and the bean, and the new one is appended: Mine,
  // Other, Mine becomes Other, Mine.
  EXPECT_EQ(names(), (std::vector<std::string>{"Other", "Mine"}));
  EXPECT_EQ(app.library.styles.back().style, Style::Tatami);
  EXPECT_EQ(app.library.styles.back().params.spacing, 0.33);
  EXPECT_EQ(toasts(), (Toasts{{"Saved style “Mine”", false}}));
  EXPECT_TRUE(properties_state(app).new_style_name.empty());
  // One request stores the library once, though two entries went and one came.
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(marks(), false) << "saving a style is no edit of the design";
}

TEST_F(SavedStyles, ABuiltInNameSavesAStyleOfThePersonsOwnBesideIt) {
  properties_state(app).new_style_name = "Light tatami";
  pr::apply_saved(app, ids.holed, {.save = true}, store(true));
  const pr::SavedList list = pr::saved_list(app.library);
  const auto listed = pr::listed_styles(list, object(ids.holed).allowed_styles());
  std::vector<std::size_t> named;
  for (const std::size_t i : listed)
    if (list.styles[i].name == "Light tatami") named.push_back(i);
  // Has to stop the test on a wrong count, since the lines below index named without a check of
  // their own.
  ASSERT_EQ(named.size(), 2u);
  EXPECT_FALSE(list.own(named[0]));
  EXPECT_TRUE(list.own(named[1]));
}

TEST_F(SavedStyles, OverwriteKeepsTheFirstInItsPlaceAndDeleteRemovesEveryOne) {
  add_own("Mine", Style::Run);
  add_own("Other", Style::Run);
  add_own("Mine", Style::Bean);
  // Unlike a save, an overwrite names its target in the request and touches just the first match.
  // Slot 0 turns from a run to a tatami, and the later "Mine" stays a bean.
  pr::apply_saved(app, ids.holed, {.overwrite = "Mine"}, store(true));
  EXPECT_EQ(names(), (std::vector<std::string>{"Mine", "Other", "Mine"}));
  EXPECT_EQ(app.library.styles[0].style, Style::Tatami);
  EXPECT_EQ(app.library.styles[2].style, Style::Bean);
  EXPECT_EQ(toasts(), (Toasts{{"Overwrote “Mine” with these settings", false}}));

  // Toasts pile up across requests and the check compares the whole list, so the first message has
  // to go.
  app.toasts.clear();
  pr::apply_saved(app, ids.holed, {.remove = "Mine"}, store(true));
  EXPECT_EQ(names(), std::vector<std::string>{"Other"});
  EXPECT_EQ(toasts(), (Toasts{{"Deleted “Mine”", false}}));
  EXPECT_EQ(saves, 2);
}

TEST_F(SavedStyles, AFailedLibrarySaveIsToldOnceAndTheChangeStaysInMemory) {
  add_own("Mine", Style::Run);
  struct Case {
    std::string name;
    pr::SavedRequests requests;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases{
      {"save", {.save = true}, {"Mine", "New"}},
      {"overwrite", {.overwrite = "Mine"}, {"Mine"}},
      {"delete", {.remove = "Mine"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed save leaves its change in memory, so each case has to start again from one style.
    app.library.styles = {{"Mine", Style::Run, Params::for_style(Style::Run)}};
    app.toasts.clear();
    properties_state(app).new_style_name = "New";
    pr::apply_saved(app, ids.holed, c.requests, store(false));
    EXPECT_EQ(names(), c.names);
    // One toast in all: the failure takes the place of the success message, and its text ends with
    // the message of the returned status. The true flag sets it apart from the plain messages.
    EXPECT_EQ(toasts(), (Toasts{{"Couldn't save the library: the disk is full", true}}));
  }
  // The save request empties the name box even so.
  EXPECT_EQ(properties_state(app).new_style_name, "New") << "only a save request empties it";
  properties_state(app).new_style_name = "Again";
  pr::apply_saved(app, ids.holed, {.save = true}, store(false));
  EXPECT_TRUE(properties_state(app).new_style_name.empty());
}

TEST_F(SavedStyles, ApplyGivesTheObjectTheStyleAndMarksTheDesign) {
  // Picked by position, so the name is asserted next. If the built-in styles are reordered, the
  // test stops there instead of failing in a confusing way further down.
  const SavedStyle light = tavelo::production::builtin_styles()[3];
  ASSERT_EQ(light.name, "Light tatami");
  // Starts from another style, so that the tatami found afterwards must come from the apply.
  object(ids.holed).style = Style::Contour;
  pr::apply_saved(app, ids.holed, {.apply = light}, store(true));
  EXPECT_EQ(object(ids.holed).style, Style::Tatami);
  EXPECT_EQ(object(ids.holed).params, light.params);
  EXPECT_EQ(marks(), true);
  EXPECT_EQ(toasts(), (Toasts{{"Applied Light tatami", false}}));
  // Applying changes the design and not the library, so the store function isn't called.
  EXPECT_EQ(saves, 0);

  // A style the shape cannot sew changes and tells nothing.
  clear_marks();
  app.toasts.clear();
  pr::apply_saved(app, ids.column, {.apply = light}, store(true));
  EXPECT_EQ(object(ids.column).style, Style::Satin);
  EXPECT_EQ(marks(), false);
  EXPECT_TRUE(toasts().empty());
}

TEST_F(SavedStyles, AnOverwriteOrSaveStoresTheStyleAnApplyJustGave) {
  add_own("Mine", Style::Run);
  const SavedStyle light = tavelo::production::builtin_styles()[3];
  // With contour on the object beforehand, a save carried out ahead of the apply would store
  // contour. Finding tatami at the end of the library shows that the apply goes first.
  object(ids.holed).style = Style::Contour;
  properties_state(app).new_style_name = "Fresh";
  pr::apply_saved(app, ids.holed, {.apply = light, .save = true}, store(true));
  EXPECT_EQ(app.library.styles.back().style, Style::Tatami);
  EXPECT_EQ(app.library.styles.back().params, light.params);
}

TEST_F(SavedStyles, TakeSettingsWaitsForTheNextClick) {
  pr::apply_saved(app, ids.holed, {.take = true}, store(true));
  EXPECT_TRUE(app.taking_settings);
  EXPECT_EQ(toasts(), (Toasts{{"Click the object to take settings from. Esc cancels.", false}}));
}

TEST_F(SavedStyles, CopiedSettingsPasteOntoTheSelection) {
  select_only({ids.holed});
  pr::apply_saved(app, ids.holed, {.paste = true}, store(true));
  EXPECT_EQ(marks(), false) << "nothing copied yet: nothing to paste";

  // Writing to the object directly doesn't mark the design, so the marks() checks below see just
  // what copy and paste do.
  object(ids.holed).params.spacing = 0.31;
  object(ids.holed).style = Style::Contour;
  pr::apply_saved(app, ids.holed, {.copy = true}, store(true));
  ASSERT_TRUE(copied_settings(app));
  // The next line dereferences the copied settings, so an empty clipboard has to end the test
  // here.
  ASSERT_TRUE(app.copied_params);
  EXPECT_EQ(app.copied_params->spacing, 0.31);
  EXPECT_EQ(marks(), false);

  // A mixed selection is pasted in part: the area takes style and spacing, the open path keeps its
  // satin, and the one change is enough to mark the design.
  select_only({ids.grouped_b, ids.satin_open});
  paste_settings(app);
  EXPECT_EQ(object(ids.grouped_b).style, Style::Contour);
  EXPECT_EQ(object(ids.grouped_b).params.spacing, 0.31);
  EXPECT_EQ(object(ids.satin_open).style, Style::Satin) << "a path cannot sew a contour fill";
  EXPECT_EQ(marks(), true);

  // Nothing in the selection can take them: the operation's sentence, nothing marked.
  clear_marks();
  select_only({ids.satin_open});
  paste_settings(app);
  EXPECT_EQ(marks(), false);
  ASSERT_FALSE(toasts().empty());
  EXPECT_TRUE(toasts().back().second);
  EXPECT_EQ(toasts().back().first, "None of the selection can be sewn as contour fill.");
}

TEST_F(SavedStyles, TheMenusCopyAndPasteSettingsThroughTheSameClipboard) {
  using Tag = tavelo::app::MenuAction::Tag;
  select_only({ids.grouped_b});
  object(ids.grouped_b).params.spacing = 0.29;
  exec(app, Tag::CopySettings);
  ASSERT_EQ(toasts().size(), 1u);
  EXPECT_TRUE(toasts().back().first.starts_with("Copied the ")) << toasts().back().first;
  select_only({ids.holed, ids.offset});
  exec(app, Tag::PasteSettings);
  EXPECT_EQ(object(ids.holed).params.spacing, 0.29);
  EXPECT_EQ(object(ids.offset).params.spacing, 0.29);
  EXPECT_EQ(marks(), true);
  ASSERT_EQ(toasts().size(), 2u);
  // The sentence ends with the number of objects that took the settings, here holed and offset.
  EXPECT_TRUE(toasts().back().first.ends_with(" settings given to 2")) << toasts().back().first;
}

}  // namespace
}  // namespace props_test
