/*
 * Turns an analysis and the stored options into what the settings column and colour list show, and
 * turns the person's choices back into those options. Rows and menu entries are rebuilt from the
 * analysis. A chosen menu id becomes a request, apply_requests writes the requests into the
 * options, and a picker opened there is answered later through apply_pick. Stored colour edits
 * name colours by RGB and not by index, so undoing or replacing one goes through same_colour.
 */
#include "app/state/auto/auto_column.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <system_error>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "color/color.hpp"
#include "zorl/core/text.hpp"

namespace tavelo::app {
namespace auto_ {

// The result points into the list that thread_charts returns by reference, so it is good only
// while that list stays unchanged. A stored name that matches no chart falls back to the first
// one.
const production::Palette* preferred_chart(App& app) {
  const std::vector<production::Palette>& all = properties::thread_charts(app);
  if (all.empty()) return nullptr;
  const auto named = std::ranges::find(all, app.library.chart, &production::Palette::name);
  return named != all.end() ? &*named : &all.front();
}

namespace {
namespace column_detail {

constexpr std::uint32_t unticked_without_preview = 6;
constexpr double same_below = 10.0;

bool contains(std::span<const ColourIndex> list, std::size_t index) {
  return std::ranges::any_of(list, [&](ColourIndex c) { return c == index; });
}

bool a_part_of(const autodigitize::Analysis& analysis, std::size_t index) {
  return std::ranges::any_of(analysis.regions, [&](const autodigitize::Region& r) { return r.colour == index; });
}

// A twill patch's border is sewn in this colour, though no part has it: the band round the
// edge became the patch.
bool a_patch_border(const autodigitize::Analysis& analysis, std::size_t index) {
  return analysis.patch && analysis.patch->border == index;
}

// A lifted word is sewn with this colour's thread.
bool a_word_of(const autodigitize::Analysis& analysis, std::size_t index) {
  // Words carry a thread and no colour index, so the match is by equal threads: two found colours
  // matched to equal threads both count as the word's.
  if (index >= analysis.threads.size()) return false;
  const design::Thread& thread = analysis.threads[index];
  return std::ranges::any_of(analysis.words, [&](const auto& word) { return word.second == thread; });
}

// The thread matched to a found colour; one the analysis left without reads as unknown.
design::Thread thread_of(const autodigitize::Analysis& analysis, std::size_t index) {
  if (index < analysis.threads.size()) return analysis.threads[index];
  return design::Thread{"Unknown", {128, 128, 128}, {}, {}, 0};
}

bool heads_gradient(const autodigitize::Analysis& analysis, std::size_t index) {
  return std::ranges::any_of(analysis.gradients,
                             [&](const std::vector<ColourIndex>& g) { return !g.empty() && g.front() == index; });
}

bool later_in_gradient(const autodigitize::Analysis& analysis, std::size_t index) {
  return std::ranges::any_of(analysis.gradients, [&](const std::vector<ColourIndex>& g) {
    // The size test comes first because begin() + 1 and front() need elements to stand on. An
    // index that heads a group is not a later member of it even if repeated: in {3, 5, 3} only 5
    // is. Heading one group does not stop it being later in another.
    return g.size() > 1 && std::find(g.begin() + 1, g.end(), index) != g.end() && g.front() != index;
  });
}

// The gradient wording wins over the code, so a gradient's row shows no thread code.
std::string thread_label(const design::Thread& thread, bool gradient) {
  if (gradient) return fmt::format("{} (a gradient)", thread.name);
  if (!thread.code.empty()) return fmt::format("{} {}", thread.code, thread.name);
  return thread.name;
}

// g++ 12 takes the variant built from one alternative for one read uninitialised
// (-Wmaybe-uninitialized) where it is built inline; built here it is not.
template <class Alternative>
[[gnu::noinline]] autodigitize::ColourEdit edit(Alternative alternative) {
  return autodigitize::ColourEdit{std::move(alternative)};
}

}  // namespace column_detail
}  // namespace

// ---- the settings column ----

std::uint32_t starting_colour_count(const std::optional<Preview>& preview) {
  if (!preview) return column_detail::unticked_without_preview;
  const std::uint64_t found = preview->analysis.colours_found;
  // Clamped while still 64 bits wide, so the narrowing cannot wrap: 0 becomes 1 and 40 becomes 15.
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(found, 1, most_colours));
}

std::uint32_t thread_colours(double value, std::uint32_t stored) {
  // Must come before the clamp, which passes NaN through; converting NaN to an integer is
  // undefined.
  if (std::isnan(value)) return stored;
  // Rounded first, then held in range, so 0.4 gives 1, 7.5 gives 8 and infinity gives 15. The cast
  // below needs the value in range.
  const double held = std::clamp(std::round(value), 1.0, static_cast<double>(most_colours));
  return static_cast<std::uint32_t>(held);
}

bool patch_block_shown(const std::optional<Preview>& preview, const autodigitize::AutoOpts& opts) {
  // Patch-like artwork keeps the block visible even when the mode is Off, so the tick can be set
  // again after it was cleared.
  return preview && (opts.patch_mode == autodigitize::PatchMode::On || preview->analysis.looks_like_patch);
}

autodigitize::PatchMode patch_mode_for(bool ticked) {
  return ticked ? autodigitize::PatchMode::Auto : autodigitize::PatchMode::Off;
}

bool border_is_merrow(const autodigitize::AutoOpts& opts) { return opts.border_kind.has_value(); }

// An empty border_kind stands for satin. Choosing merrow writes Rope whatever look was stored
// before.
void set_border(autodigitize::AutoOpts& opts, bool merrow) {
  if (merrow) {
    opts.border_kind = design::params::MerrowLook::Rope;
  } else {
    opts.border_kind.reset();
  }
}

std::string finished_size(const design::Design& design, production::Units units) {
  const geom::BBox box = design.bbox();
  double width = 0.0;
  double height = 0.0;
  // An empty box's corners are not read; width and height then stay at 0.
  if (!box.is_empty()) {
    width = box.max.x - box.min.x;
    height = box.max.y - box.min.y;
  }
  // The box is in mm, and an inch is 25.4 mm: a width of 50.8 reads as 2.00 in.
  if (units == production::Units::Inches) {
    return fmt::format("{:.2f} \u00d7 {:.2f} in", width / 25.4, height / 25.4);
  }
  return fmt::format("{:.1f} \u00d7 {:.1f} mm", width, height);
}

std::optional<Rgb> patch_fill(const autodigitize::Analysis& analysis) {
  // The range test is made here because found_rgb answers an unknown index with a default colour,
  // which would pass for a real fill.
  if (!analysis.patch || analysis.patch->fill >= analysis.swatches.size()) return std::nullopt;
  return found_rgb(analysis, analysis.patch->fill);
}

std::optional<std::string> dense_note(std::size_t cells) {
  if (cells == 0) return std::nullopt;
  const bool one = cells == 1;
  return fmt::format(
      "{} spot{} {} denser than the machine likes: stitches there may pucker the fabric or break needles. Lighter "
      "fill spacing helps.",
      cells, one ? "" : "s", one ? "is" : "are");
}

std::vector<std::string> worth_knowing(const AutoState& state) {
  // The dereferences below rely on current() being true only while a preview is held. The notes
  // are copied, so adding the dense note leaves the preview as it was.
  if (!state.current()) return {};
  std::vector<std::string> notes = state.preview->result.notes;
  if (std::optional<std::string> dense = dense_note(state.preview->dense_cells)) notes.push_back(std::move(*dense));
  return notes;
}

std::string stitches_note(std::string_view chart) {
  return fmt::format("Threads come from the {} chart, the nearest by eye (CIEDE2000). Setup chooses the chart.", chart);
}

// ---- the colour list ----

bool same_colour(Rgb a, Rgb b) {
  // Closeness does not carry over: a may match b and b match c while a and c are 10 or more apart,
  // so an edit is compared directly with the colour in question and not through a third.
  return color::ciede2000(color::cielab(a), color::cielab(b)) < column_detail::same_below;
}

Rgb found_rgb(const autodigitize::Analysis& analysis, ColourIndex index) {
  if (index >= analysis.swatches.size()) return {};
  return color::oklab_to_rgb(analysis.swatches[index].lab);
}

std::vector<ColourRow> colour_rows(const autodigitize::Analysis& analysis) {
  std::vector<ColourRow> rows;
  for (std::size_t i = 0; i < analysis.swatches.size(); ++i) {
    // Tested before anything else, so a later gradient member gets no row even when it is unsewn;
    // the group's head stands for it.
    if (column_detail::later_in_gradient(analysis, i)) continue;
    const bool unsewn = column_detail::contains(analysis.dropped, i);
    // A colour that was found but is neither unsewn nor used by a part, a word or the patch border
    // is passed over.
    if (!unsewn && !column_detail::a_part_of(analysis, i) && !column_detail::a_word_of(analysis, i) &&
        !column_detail::a_patch_border(analysis, i))
      continue;
    ColourRow row;
    row.index = static_cast<ColourIndex>(i);
    row.colour = found_rgb(analysis, row.index);
    row.thread = column_detail::thread_of(analysis, i);
    row.unsewn = unsewn;
    // The background index alone is not enough: unless that colour is also in the dropped list,
    // its row carries the thread's label.
    row.background = unsewn && analysis.background == row.index;
    if (row.background) {
      row.label = "Background, not sewn";
    } else if (unsewn) {
      row.label = "Not sewn";
    } else {
      row.label = column_detail::thread_label(row.thread, column_detail::heads_gradient(analysis, i));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ColourIndex> merge_targets(const autodigitize::Analysis& analysis) {
  std::vector<ColourIndex> out;
  for (std::size_t i = 0; i < analysis.swatches.size(); ++i) {
    if (column_detail::contains(analysis.dropped, i)) continue;
    // Unlike colour_rows, this leaves out a colour used only as the patch border and keeps later
    // gradient members that a part uses.
    if (column_detail::a_part_of(analysis, i) || column_detail::a_word_of(analysis, i)) {
      out.push_back(static_cast<ColourIndex>(i));
    }
  }
  return out;
}

std::vector<MenuEntry> merge_entries(const autodigitize::Analysis& analysis, std::span<const ColourIndex> targets,
                                     ColourIndex index) {
  std::vector<MenuEntry> out;
  for (const ColourIndex j : targets) {
    if (j == index) continue;
    // The index is written in decimal for merge_index to read back: colour 4 becomes "merge:4".
    // The label is the bare thread name, so two entries may read alike.
    out.push_back({fmt::format("merge:{}", j), column_detail::thread_of(analysis, j).name});
  }
  return out;
}

std::optional<std::size_t> merge_index(std::string_view id) {
  constexpr std::string_view prefix = "merge:";
  if (!id.starts_with(prefix)) return std::nullopt;
  std::string_view rest = id.substr(prefix.size());
  // from_chars reads no sign, but the id may carry one.
  if (rest.starts_with('+')) rest.remove_prefix(1);
  // Turns away "merge:", "merge:-1" and "merge:++4"; the emptiness test has to precede front().
  if (rest.empty() || rest.front() < '0' || rest.front() > '9') return std::nullopt;
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // Overflow sets the error, and trailing text as in "merge:4x" leaves end short of the last
  // character.
  if (error != std::errc{} || end != rest.data() + rest.size()) return std::nullopt;
  return value;
}

void menu_request(ColourRequests& requests, const autodigitize::Analysis& analysis, const ColourRow& row,
                  std::string_view id) {
  using autodigitize::ColourEdit;
  if (id == pick_id) {
    requests.picker = row.colour;
  } else if (id == drop_id) {
    // One frame holds a single edit, so a later Drop or Merge replaces an earlier one.
    requests.edit = column_detail::edit(ColourEdit::Drop{row.colour});
  } else if (const std::optional<std::size_t> j = merge_index(id); j && *j < analysis.swatches.size()) {
    requests.edit = column_detail::edit(ColourEdit::Merge{row.colour, found_rgb(analysis, static_cast<ColourIndex>(*j))});
  }
}

void apply_requests(autodigitize::AutoOpts& opts, AutoState& state, const ColourRequests& requests) {
  using autodigitize::ColourEdit;
  // Appended before the sew-again step, so a drop or merge of the same colour asked for in the
  // same frame is removed again below.
  if (requests.edit) opts.colour_edits.push_back(*requests.edit);
  if (requests.sew_again) {
    const Rgb c = *requests.sew_again;
    // A merge is matched by the colour it takes away, not by the one it joins. UseThread edits
    // stay, so the colour keeps its chosen thread.
    std::erase_if(opts.colour_edits, [&](const ColourEdit& e) {
      if (const auto* merge = std::get_if<ColourEdit::Merge>(&e.edit)) return same_colour(merge->from, c);
      if (const auto* drop = std::get_if<ColourEdit::Drop>(&e.edit)) return same_colour(drop->colour, c);
      return false;
    });
    // Drops are kept in two places, colour_edits and drop_colours, and both have to be cleared.
    std::erase_if(opts.drop_colours, [&](Rgb d) { return same_colour(d, c); });
  }
  if (requests.background) opts.leave_background = false;
  if (requests.picker) {
    state.picker_colour = *requests.picker;
    state.picker_filter.clear();
  }
}

void apply_pick(autodigitize::AutoOpts& opts, AutoState& state, const std::optional<design::Thread>& thread, bool close) {
  using autodigitize::ColourEdit;
  if (!state.picker_colour) return;
  const Rgb colour = *state.picker_colour;
  // A thread wins when close is set as well; with neither, the picker stays open.
  if (thread) {
    // Older choices go first, so repeated picks don't pile up. Colours within same_colour's reach
    // lose theirs too, for instance one at a difference of 7.
    std::erase_if(opts.colour_edits, [&](const ColourEdit& e) {
      const auto* use = std::get_if<ColourEdit::UseThread>(&e.edit);
      return use != nullptr && same_colour(use->colour, colour);
    });
    opts.colour_edits.push_back(column_detail::edit(ColourEdit::UseThread{*thread, colour}));
    state.picker_colour.reset();
  } else if (close) {
    state.picker_colour.reset();
  }
}

// ---- the thread picker ----

std::vector<Candidate> picker_candidates(const production::Palette& chart, Rgb colour, std::string_view query) {
  const std::string wanted = zorl::core::ascii_lower(query);
  const color::Lab target = color::cielab(colour);
  std::vector<Candidate> out;
  for (const production::PaletteThread& entry : chart.threads) {
    const bool matches = wanted.empty() || zorl::core::ascii_lower(entry.name).find(wanted) != std::string::npos ||
                         zorl::core::ascii_lower(entry.code).find(wanted) != std::string::npos;
    // Candidates point into the chart's own thread list, so the chart must outlive them unchanged.
    if (matches) out.push_back({&entry, color::ciede2000(color::cielab(entry.rgb), target)});
  }
  // The total order keeps the sort sound for any difference a colour function gives.
  std::ranges::stable_sort(
      out, [](const Candidate& a, const Candidate& b) { return std::strong_order(a.delta, b.delta) < 0; });
  // Cut only after sorting, so the nearest are the ones kept. The size test stops resize from
  // padding a short list with null entries.
  if (out.size() > picker_rows) out.resize(picker_rows);
  return out;
}

std::string candidate_text(const Candidate& candidate) {
  // Halves round away from zero, so 2.5 shows as 3. The entry must not be null.
  return fmt::format("{} {}  (\u0394E {})", candidate.entry->code, candidate.entry->name,
                     static_cast<long long>(std::llround(candidate.delta)));
}

}  // namespace auto_
}  // namespace tavelo::app
