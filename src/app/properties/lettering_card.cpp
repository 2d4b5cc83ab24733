// The lettering card of a text object: its body edits working copies of the lettering
// record and of the small-text setting, which are written back after it in the same
// frame together with the requests the body raised.
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/properties/cards.hpp"
#include "app/state/properties/properties_lettering.hpp"
#include "app/state/properties/properties_state.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::properties {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace kit = tavelo::ui::widgets;
using design::params::SmallText;
using zui::widgets::Param;
using zui::widgets::ParamUnit;

namespace {

// The users glyph of the icon font.
constexpr std::string_view users_glyph = "\xEE\x93\x96";

// The slider's ends come before the allowed ends. Cap height, for instance, slides over 4 to 60
// but accepts 2 to 300.
Param number_row(std::string label, std::string help, std::optional<double> default_value, double slider_low,
                 double slider_high, double low, double high, double step, ParamUnit unit) {
  Param p;
  p.label = std::move(label);
  p.help = std::move(help);
  p.default_value = default_value;
  p.slider_range = {slider_low, slider_high};
  p.value_range = {low, high};
  p.step = step;
  p.unit = unit;
  return p;
}

// Like the four rows after it, this one is built on the first call and kept for the life of the
// program, so drawing it each frame allocates no strings and the returned reference stays valid.
const Param& cap_height_row() {
  static const Param p =
      number_row("Cap height", "Height of capital letters.", 12, 4, 60, 2, 300, 0.1, ParamUnit::Length);
  return p;
}
// Negative spacing is allowed and draws the letters closer together: the slider reaches -2 and the
// field -10.
const Param& letter_spacing_row() {
  static const Param p =
      number_row("Letter spacing", "Extra space between letters.", 0, -2, 5, -10, 50, 0.05, ParamUnit::Length);
  return p;
}
const Param& line_spacing_row() {
  static const Param p = number_row("Line spacing", "Distance between lines, as a multiple of the cap height.", 1.2,
                                    0.8, 2, 0.5, 4, 0.01, ParamUnit::Factor);
  return p;
}
const Param& rotation_row() {
  static const Param p =
      number_row("Rotation", "Turns the lettering as a whole.", 0, -90, 90, -180, 180, 0.5, ParamUnit::Angle);
  return p;
}
// It has no default to go back to; switched_baseline makes the arc from the cap height when the
// baseline is switched.
const Param& arc_radius_row() {
  static const Param p = number_row("Arc radius", "", std::nullopt, 10, 200, 5, 1000, 0.2, ParamUnit::Length);
  return p;
}

// The rows of the font popup: the built-in font, the stitch fonts, the button that adds
// one, then the installed fonts the search finds. Rows outside the list's view only
// take their place, so a long list costs what its visible rows cost.
struct FontPopup {
  // The references point at the caller's data, so a FontPopup may live only as long as the body
  // call that makes it. A click writes through font and folder_request into the card's working
  // copy.
  App& app;
  std::optional<std::string>& font;
  const std::vector<std::pair<std::string, std::string>>& folders;
  bool& folder_request;
  gui::WidgetId popup;

  float width;  // the drop-down's, which the list takes too

  void draw(gui::ComboList& list) {
    // The popup's region reaches the screen's edge; the list keeps to the drop-down's width.
    Region& outer = list.region();
    const gui::Vec2 at = outer.cursor();
    // The narrower of the two widths wins and never drops below zero: with 900 points free and a
    // drop-down of 220, the list is 220 wide.
    const float wide = std::fmax(std::fmin(outer.available().width(), width), 0.0f);
    auto column = outer.child_at({at, {at.x + wide, outer.max_rect().max.y}}, gui::Layout::down());
    rows(*column, wide);
    // The used area is read before the column is closed, and only then does the outer region claim
    // the space. A column starting at 100 and ending at 360 claims 260 points of height; an empty
    // one claims nothing.
    const gui::Rect used = column->used_rect();
    column.reset();
    if (gui::is_positive(used)) outer.place({wide, used.max.y - at.y});
  }

  void rows(Region& ui, float wide) {
    (void)zui::fields::text_field(ui, properties_state(app).font_query, "Search fonts");
    // Worked out once before the rows, so the marks of the built-in and stitch fonts show the font
    // as it was before a click in this frame.
    const design::FontRef ref = design::font_reference(font);
    if (row(ui, std::string(design::builtin_font), ref.kind == design::FontRef::Kind::BuiltIn, wide)) {
      // The built-in font is stored as no value, not under its name.
      font.reset();
    }
    for (const auto& [name, folder] : folders) {
      const bool marked = ref.kind == design::FontRef::Kind::Stitched && ref.name == folder;
      // Stored as the prefix and the folder, the form font_reference takes apart again to mark
      // this row. The name shown to the person plays no part in the match.
      if (row(ui, name + " (predigitized)", marked, wide)) font = std::string(design::stitched_prefix) + folder;
    }
    if (zui::widgets::secondary_button(ui, "Add a predigitized font folder…").clicked) {
      // Only raises the request; it leaves the card with the rest of the edit and is dealt with in
      // apply_lettering.
      folder_request = true;
      gui::close_popup(ui.ctx(), popup);
    }
    zui::sections::divider(ui, "fonts");
    // The paths were lowered once with the list; each keystroke lowers only the query.
    for (const std::size_t i : matching_lowered(app.system_fonts_lowered, properties_state(app).font_query)) {
      // The indices come from the lowered list and are used on the list of paths, so the two must
      // run in parallel. The check stops the loop if the lowered list is the longer one.
      if (i >= app.system_fonts.size()) break;
      const std::string path = app.system_fonts[i].string();
      // The match is on the whole path while the row shows only the file's stem, so two files with
      // the same stem are told apart.
      const bool marked = font && *font == path;
      if (row(ui, file_stem(path), marked, wide)) font = path;
    }
  }

  // One list row; true when clicked. A row out of view is only given its place.
  bool row(Region& ui, const std::string& text, bool marked, float wide) {
    const float top = ui.cursor().y;
    const gui::Rect& view = ui.clip_rect();
    // In a view from 100 to 400, a row at 70 ends at 96 and is skipped, while one at 80 ends at
    // 106 and is drawn. The skipped row still claims its height, which keeps the scroll length and
    // the rows below in place.
    if (top + row_height < view.min.y || top > view.max.y) {
      ui.place({wide, row_height});
      return false;
    }
    if (!kit::list_choice(ui, text, marked, wide).clicked) return false;
    gui::close_popup(ui.ctx(), popup);
    return true;
  }
  // Has to agree with the height list_choice takes, or rows would shift as they scroll into view.
  static constexpr float row_height = 26.0f;
};

void size_advice_rows(Region& ui, const SizeAdvice& advice, LetteringEdit& edit) {
  if (advice.small_note) (void)zui::widgets::faint(ui, *advice.small_note);
  if (advice.warning) warn(ui, *advice.warning);
  if (advice.note) (void)zui::widgets::faint(ui, *advice.note);
  // At most one button is offered, and only its own request is written; the other keeps the value
  // the edit started with. A request is true just in the frame of the click.
  switch (advice.button) {
    case SizeAdvice::Button::None: break;
    case SizeAdvice::Button::SmallText:
      edit.small_text_request = zui::widgets::secondary_button(ui, "Use small-text settings").clicked;
      break;
    case SizeAdvice::Button::Tatami:
      edit.tatami_request = zui::widgets::secondary_button(ui, "Use tatami fill").clicked;
      break;
  }
}

void body(Region& ui, App& app, const design::EmbObject& object, LetteringEdit& edit, const FontFacts& facts) {
  // Refers to the working copy, so nothing in this function changes the object itself; object is
  // read only for its style.
  design::Lettering& l = edit.lettering;
  const bool inches = app.library.units == production::Units::Inches;
  zui::sections::add_space(ui, 2.0f);

  zui::fields::TextBox box;
  box.rows = 2;
  box.font = gui::FontId{15.0f, ""};
  const gui::Response text = zui::widgets::text_box(ui, l.text, box);
  // The box has no visible label, so its name is set on the accessibility node, which may be
  // absent.
  if (gui::AccessNode* node = ui.ctx().access_node(text.id)) node->label = "Lettering text";

  // Must outlive the popup below, which holds a reference to it.
  const std::vector<std::pair<std::string, std::string>> folders = offered_folders(app);
  zui::widgets::row(ui, "Font", [&](Region& in) {
    // The cell stops 8 points short of the right edge, and the place call after the drop-down adds
    // those 8 back so that the row takes up its full width.
    auto cell = in.child_at({in.cursor(), {in.cursor().x + std::max(in.available().width() - 8.0f, 0.0f),
                                           in.available().max.y}},
                            gui::Layout::down());
    const gui::WidgetId id = cell->id().with("font");
    // The popup id must be the one dropdown_menu_width opens its list under, or a click on a font
    // would not close it.
    FontPopup popup{app, l.font, folders, edit.font_folder_request, id.with("zorl_combo_list"),
                    cell->available().width()};
    const gui::Response r = zui::fields::dropdown_menu_width(*cell, id, font_face(l.font, facts.name), false,
                                                             [&](gui::ComboList& list) { popup.draw(list); });
    in.place({r.rect.width() + 8.0f, r.rect.height()});
    return r;
  });
  if (const auto note = font_note(l.font, facts.info)) (void)zui::widgets::faint(ui, *note);

  (void)zui::widgets::param(ui, l.height, cap_height_row(), inches, false);
  if (const auto pick = zui::widgets::choice_of<SmallText>(
          ui, "Small lettering", edit.small_text,
          {{SmallText::Off, "Off", ""}, {SmallText::Auto, "Under 6 mm", ""}, {SmallText::On, "On", ""}});
      pick && *pick != edit.small_text) {
    edit.small_text = *pick;
  }

  // Read again after the font row, so the advice follows a font picked in this frame. Only a
  // stitch font has a StitchFont to look up; the others pass null.
  const design::FontRef ref = design::font_reference(l.font);
  const lettering::StitchFont* stitch =
      ref.kind == design::FontRef::Kind::Stitched ? font_folders(app).font(ref.name) : nullptr;
  // Comes after the font, cap height and small lettering rows because it judges the values they
  // have just left.
  size_advice_rows(ui, size_advice(l.height, edit.small_text, object.style, stitch), edit);

  (void)zui::widgets::param(ui, l.letter_spacing, letter_spacing_row(), inches, false);
  (void)zui::widgets::param(ui, l.line_spacing, line_spacing_row(), false, false);
  zui::widgets::row(ui, "Kerning", [&](Region& in) { return kit::checkbox(in, l.kerning, "Use the font's pairs"); });
  if (const auto pick = zui::widgets::choice_of<design::Align>(ui, "Align", l.align,
                                                               {{design::Align::Left, "Left", ""},
                                                                {design::Align::Center, "Centre", ""},
                                                                {design::Align::Right, "Right", ""}});
      pick && *pick != l.align) {
    l.align = *pick;
  }
  (void)zui::widgets::param(ui, l.rotation, rotation_row(), false, false);

  bool arc = std::holds_alternative<design::ArcBaseline>(l.baseline);
  if (zui::widgets::choice<bool>(ui, "Baseline", arc, {{false, "Straight"}, {true, "Arc"}})) {
    // The new baseline is made from the choice and the cap height alone, so going to straight and
    // back doesn't restore an earlier radius or side.
    l.baseline = switched_baseline(arc, l.height);
  }
  // Tested after the switch, so the arc's rows appear or vanish in the same frame.
  if (auto* a = std::get_if<design::ArcBaseline>(&l.baseline)) {
    (void)zui::widgets::param(ui, a->radius, arc_radius_row(), inches, false);
    (void)zui::widgets::choice<bool>(ui, "Arc side", a->inside, {{false, "Over the top"}, {true, "Along the bottom"}});
  }

  {
    auto letters = ui.child(gui::Layout::wrapping());
    (void)zui::widgets::faint(*letters, letters_note(l.glyphs.size()));
    // With no letter adjusted the button isn't drawn at all; a click drops the entries of all
    // letters together.
    if (!l.glyphs.empty() && zui::widgets::small_button(*letters, "Reset letters").clicked) l.glyphs.clear();
  }
  {
    auto names = ui.child(gui::Layout::wrapping());
    const gui::Response insert = zui::widgets::secondary_button(*names, "Insert {name} field");
    (void)zui::container::backing_on_hover_text(*names, insert,
                                                "A placeholder filled in for each name when you personalize");
    // The field goes at the end of the text, wherever the caret is, and shows in the box from the
    // next frame because the box is already drawn.
    if (insert.clicked) l.text += name_field;
    edit.personalize_request =
        zui::widgets::secondary_button(*names, fmt::format("{}  {}", users_glyph, "Personalize…")).clicked;
  }
  zui::sections::add_space(ui, 6.0f);
}

}  // namespace

// Draws nothing when the id no longer names an object or the object isn't text, so the caller
// needn't check first.
void lettering_card(Region& ui, App& app, ObjectId id) {
  const design::EmbObject* object = app.front.design.get(id);
  if (object == nullptr) return;
  const auto* text = std::get_if<design::Text>(&object->shape);
  if (text == nullptr) return;

  // The folders' jobs are taken here, where their results are shown; while any runs the
  // window keeps drawing until it ends.
  (void)font_folders(app).poll();
  // Follows the poll and comes before font_facts and the body, so both read the font folders after
  // finished jobs have been taken in.
  finish_font_folders(app);
  // Both values are copies; the object stays as it was until apply_lettering.
  LetteringEdit edit{text->lettering(), object->params.small_text};
  const FontFacts facts = font_facts(app, edit.lettering.font);
  (void)zui::widgets::card_with(ui, "card_text", "Lettering", "", true,
                                [&](Region& inner) { body(inner, app, *object, edit, facts); });
  // Without a repaint request a finished job would stay unseen until some input drew the window
  // again. The host may be null, and then nothing is asked for.
  if (font_folders(app).loading() && app.host != nullptr) app.host->request_repaint_after(job_repaint_seconds);
  // Called every frame, edited or not, and last, because it takes the edit over and may change the
  // object that the pointers above refer to.
  apply_lettering(app, id, std::move(edit));
}

}  // namespace tavelo::app::properties
