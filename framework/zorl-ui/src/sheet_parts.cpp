#include "zorl/ui/sheet_parts.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "entry.hpp"
#include "update_texts.hpp"
#include "zorl/core/text.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/swatches.hpp"
#include "zorl/ui/ui_text.hpp"
#include "zorl/ui/widgets.hpp"
#include "zorl/update/update.hpp"

namespace zorl::ui::sheet_parts {

namespace {
namespace sheet_parts_detail {

using gui::Color;
using gui::Rect;
using gui::Vec2;

Color text_colour(const Region& ui) {
  const gui::Visuals& v = ui.style().visuals;
  return v.override_text_color.value_or(v.widgets.noninteractive.fg_stroke.color);
}

float finite_or_zero(float x) { return std::isfinite(x) ? std::fmax(x, 0.0f) : 0.0f; }

// A label of the text in the font, wrapped at the width left where the layout runs down
// or wraps, one line where it runs across.
Response label(Region& ui, std::string_view text, const gui::FontId& font, Color colour, gui::Role role) {
  gui::TextFormat format;
  format.font = font;
  const gui::Layout& flow = ui.layout();
  if (flow.flow == gui::Flow::Down || flow.wrap) format.wrap_width = finite_or_zero(ui.available().width());
  const auto galley = gui::layout(ui.ctx(), text, format);
  const Vec2 size = galley->size();
  const Response r = ui.allocate({finite_or_zero(size.x), finite_or_zero(size.y)}, gui::Sense::hover());
  ui.painter().text(r.rect.min, galley, colour);
  widgets::name(ui, r, role, std::nullopt, text);
  return r;
}

// The sheets' section heading: 2 points down, then the text in the semibold face.
void heading(Region& ui, std::string_view text) {
  ui.place({0, 2});
  label(ui, text, gui::FontId{12.5f, "ui-semibold"}, text_colour(ui), gui::Role::Heading);
}

// The sheets' note row: the icon in the colour beside the text, both from the row's top.
// The text wraps in what the icon leaves, so a long message stays inside the sheet.
void note(Region& ui, std::string_view icon, Color colour, std::string_view text) {
  const gui::FontId font = ui.style().font(gui::TextStyle::Body);
  auto row = ui.child(gui::Layout::across());
  const float side = font.size;
  const Response glyph = row->allocate({side, side}, gui::Sense::hover());
  look::icons::paint_ink(*row, glyph.rect, icon, colour);
  const float left = row->cursor().x;
  const Rect rest{{left, row->cursor().y}, {std::fmax(row->max_rect().max.x, left), row->max_rect().max.y}};
  gui::Rect used;
  {
    auto words = row->child_at(rest, gui::Layout::down());
    label(*words, text, font, text_colour(*words), gui::Role::Label);
    used = words->used_rect();
  }
  row->place({finite_or_zero(used.width()), finite_or_zero(used.height())});
}

// The toolkit's busy indicator: an arc that turns and stretches with the clock, in a
// square one interaction height wide. It keeps the frames coming while it shows.
Response spinner(Region& ui) {
  const float size = ui.style().spacing.interact_size.y;
  const Response r = ui.allocate({size, size}, gui::Sense::hover());
  ui.ctx().request_repaint();
  const Vec2 centre = gui::centre_of(r.rect);
  const float radius = std::fmax(size * 0.5f - 2.0f, 1.0f);
  const double time = ui.ctx().time();
  const double start = time * 2.0 * std::numbers::pi;
  // Between a sixth and three quarters of a turn, so the arc never shrinks to a dot.
  const double sweep = std::numbers::pi * (0.9 + 0.6 * std::sin(time * 2.0));
  constexpr std::size_t points = 24;
  std::vector<Vec2> arc;
  arc.reserve(points);
  for (std::size_t i = 0; i < points; ++i) {
    const double a = start + sweep * static_cast<double>(i) / static_cast<double>(points - 1);
    arc.push_back({centre.x + radius * static_cast<float>(std::cos(a)), centre.y + radius * static_cast<float>(std::sin(a))});
  }
  ui.painter().line(std::move(arc), gui::Stroke{2.5f, text_colour(ui)});
  widgets::name(ui, r, gui::Role::ProgressIndicator, std::nullopt, "");
  return r;
}

}  // namespace sheet_parts_detail
}  // namespace

Titles update_titles(const update::updater::State& state, const sheets::Words& words, std::string_view current) {
  using update_texts::Fill;
  using update_texts::Text;
  struct Pair {
    Text title;
    Text subtitle;
  };
  // By the state's number: Idle, Checking, UpToDate, Available, Downloading, Ready, Failed.
  static constexpr std::array<Pair, std::variant_size_v<update::updater::State>> table{{
      {{"Checking for updates\u2026", {}}, {"You have {} {}.", {Fill::Name, Fill::Current}}},
      {{"Checking for updates\u2026", {}}, {"You have {} {}.", {Fill::Name, Fill::Current}}},
      {{"{} is up to date", {Fill::Name}}, {"You have version {}, the newest.", {Fill::Current}}},
      {{"{} {} is available", {Fill::Name, Fill::Release}}, {"You have {}.", {Fill::Current}}},
      {{"Downloading {} {}", {Fill::Name, Fill::Release}},
       {"Once it's ready, {} quits, asking about unsaved changes first, and opens the new version.", {Fill::Name}}},
      {{"{} {} is ready to install", {Fill::Name, Fill::Release}},
       {"{} quits, asking about unsaved changes first, then opens the new version.", {Fill::Name}}},
      {{"Couldn't update {}", {Fill::Name}}, {"", {}}},
  }};
  const Pair& row = table[state.index()];
  return {update_texts::fill(row.title, state, words, current), update_texts::fill(row.subtitle, state, words, current)};
}

void update_status(Region& ui, const update::updater::State& state, const sheets::Words& words,
                   std::uint64_t received) {
  namespace d = sheet_parts_detail;
  namespace u = update::updater;
  std::visit(core::Overload{
                 [&](const u::Idle&) { checking(ui, words); },
                 [&](const u::Checking&) { checking(ui, words); },
                 [&](const u::UpToDate&) {},
                 [&](const u::Downloading& s) { download_progress(ui, s.manifest, received); },
                 [&](const u::Failed& s) { d::note(ui, "warning", theme::Tokens::get().error, s.message); },
                 [&](const auto& s) {
                   // Available and Ready: the release notes, when they say anything.
                   const std::string_view notes = entry::trim(s.manifest.notes);
                   if (notes.empty()) return;
                   d::heading(ui, "What's new");
                   d::label(ui, notes, ui.style().font(gui::TextStyle::Body), d::text_colour(ui), gui::Role::Label);
                 },
             },
             state);
}

void checking(Region& ui, const sheets::Words& words) {
  namespace d = sheet_parts_detail;
  const float height = ui.style().spacing.interact_size.y;
  // A row one interaction height high, so the label sits on the spinner's middle.
  auto line = ui.child_at(gui::rect_from_size(ui.cursor(), {d::finite_or_zero(ui.available().width()), height}),
                          gui::Layout::across().centred());
  d::spinner(*line);
  d::label(*line, "Asking " + words.site + "\u2026", ui.style().font(gui::TextStyle::Body), d::text_colour(*line),
           gui::Role::Label);
  const gui::Rect used = line->used_rect();
  line.reset();
  ui.place({d::finite_or_zero(used.width()), std::fmax(d::finite_or_zero(used.height()), height)});
}

void download_progress(Region& ui, const update::manifest::Manifest& manifest, std::uint64_t received) {
  swatches::progress(ui, download_fraction(received, manifest.size), "Download");
  widgets::faint(ui, megabytes(received) + " of " + megabytes(manifest.size));
}

bool cancel_download(Region& ui) {
  namespace d = sheet_parts_detail;
  const theme::Tokens t = theme::Tokens::get();
  const float height = std::fmax(ui.style().spacing.interact_size.y, theme::measure::control_height(t));
  const float width = d::finite_or_zero(ui.available().width());
  bool clicked = false;
  gui::Rect used;
  {
    auto row = ui.child_at(gui::rect_from_size(ui.cursor(), {width, height}), gui::Layout::right_to_left().centred(),
                           "zorl_cancel_download");
    clicked = widgets::secondary_button(*row, ui_text::tr_by_id("ui.cancel")).clicked;
    used = row->used_rect();
  }
  ui.place({width, std::fmax(d::finite_or_zero(used.height()), height)});
  return clicked;
}

std::string available_action() { return update::can_install_itself() ? "Install and relaunch" : "Download"; }

std::optional<std::string> available_page(std::string_view page) {
  if (update::can_install_itself()) return std::nullopt;
  return std::string(page);
}

float download_fraction(std::uint64_t received, std::uint64_t size) {
  if (size == 0) return 0.0f;
  return std::fmin(1.0f, static_cast<float>(received) / static_cast<float>(size));
}

std::string megabytes(std::uint64_t bytes) {
  // In tenths first, so the one decimal rounds half away from zero rather than to even.
  const double tenths = std::round(static_cast<double>(bytes) * 10.0 / 1048576.0);
  const auto whole = static_cast<std::uint64_t>(tenths);
  return fmt::format("{}.{} MB", whole / 10, whole % 10);
}

}  // namespace zorl::ui::sheet_parts
