/*
 * Decides what the threads and needles sheet shows and what each click on it does. begin_frame
 * first repairs the choices the form keeps between frames, then view turns design, library and
 * form into plain rows, swatches and needle cells without changing them. The click functions edit
 * the design, the library's needle list or the form. Thread indices held in the form can outlive
 * their thread, so they are tested against the design before use. Needle list edits also raise
 * library_unsaved, and save_when_settled turns that flag into one write.
 */
#include "app/state/production/threads_form.hpp"

#include <algorithm>
#include <ranges>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/documents/export.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "color/color.hpp"
#include "design/design.hpp"
#include "zorl/core/text.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace threads_form {

namespace {
namespace threads_detail {

// With 3 threads, 0 to 2 pass and 3 fails; nothing passes in a design without threads.
bool valid(const design::Design& design, ThreadIndex k) { return k.value < design.threads.size(); }

}  // namespace threads_detail
}  // namespace

namespace d = threads_detail;

// ---- texts and rules ----

std::vector<std::size_t> uses(const design::Design& design) {
  // An object whose colour and blend both name thread 2 adds 2 to out[2].
  std::vector<std::size_t> out(design.threads.size(), 0);
  for (const design::EmbObject& o : design.objects) {
    // A reference past the end of the thread list is passed over, so the result has exactly one
    // entry per thread and callers may index it by thread.
    if (o.color.value < out.size()) ++out[o.color.value];
    if (o.params.blend && o.params.blend->value < out.size()) ++out[o.params.blend->value];
  }
  return out;
}

std::string move_item(std::size_t index, const design::Thread& thread) {
  return fmt::format("{}  {}", index + 1, thread_label(thread));
}

std::string_view remove_hover(std::size_t threads, std::size_t uses) {
  // Tested before the uses, because the only thread can't go even when nothing is sewn in it.
  if (threads < 2) return "A design keeps at least one thread";
  if (uses == 0) return "Remove this thread";
  return "Remove this thread and move what's sewn in it to another";
}

std::string prompt_text(std::size_t uses) {
  if (uses == 1) return "1 object uses this thread. Move it to";
  return fmt::format("{} objects use this thread. Move them to", uses);
}

// With 600 left and a spacing of 8, one needle gives 600 - 24 - 12 - 208 = 356, and several give
// 600 - 24 - 12 - 312 = 252. With 200 left the sum is negative and the result is 80.
float name_width(float left, float item_spacing, bool multi_needle) {
  const float fixed = multi_needle ? 96.0f + 176.0f + 32.0f + item_spacing : 208.0f;
  // fmax keeps the floor when the width left is not a number yet.
  return std::fmax(left - 3.0f * item_spacing - 12.0f - fixed, 80.0f);
}

std::vector<std::string> needle_items() {
  std::vector<std::string> out{"Any needle"};
  // Item n sits at position n, with "Any needle" at 0, so a stored needle number serves as the
  // list index in needle_item.
  for (unsigned n = 1; n <= highest_needle; ++n) out.push_back(fmt::format("Needle {}", n));
  return out;
}

// Only the item shown is limited: a stored needle of 20 selects item 15 and stays 20 in the
// design.
std::size_t needle_item(std::uint8_t needle) { return std::min<std::size_t>(needle, highest_needle); }

std::optional<ThreadIndex> nearest_other(const design::Design& design, ThreadIndex k) {
  if (!d::valid(design, k)) return std::nullopt;
  // With 3 threads and k = 1 the candidates are 0 and 2. Leaving k out matters because its own
  // colour would be the nearest of all.
  auto others = std::views::iota(std::size_t{0}, design.threads.size()) |
                std::views::filter([&](std::size_t i) { return i != k.value; });
  const auto best = design::nearest_by(others, design::packed(design.threads[k.value].rgb),
                                       [&](std::size_t i) { return design::packed(design.threads[i].rgb); });
  if (!best) return std::nullopt;
  return ThreadIndex{*best};
}

bool passes(const production::PaletteThread& entry, std::string_view search) {
  if (search.empty()) return true;
  // Both sides are folded, so "RED" finds "Dark red". Code and name are searched apart: "12 Red"
  // finds nothing in an entry with code 12 and name Red.
  const std::string key = zorl::core::ascii_lower(search);
  return zorl::core::ascii_lower(entry.code).find(key) != std::string::npos ||
         zorl::core::ascii_lower(entry.name).find(key) != std::string::npos;
}

std::string chart_item(const production::Palette& chart) {
  // The count is of the whole chart, whatever the search leaves visible.
  return fmt::format("{} ({})", chart.name, chart.threads.size());
}

std::string swatch_name(const production::PaletteThread& entry) { return fmt::format("{} {}", entry.code, entry.name); }

std::string swatch_hover(const production::Palette& chart, const production::PaletteThread& entry) {
  std::string out = fmt::format("{} {}  {}", chart.brand, entry.code, entry.name);
  if (!entry.note.empty()) {
    out += '\n';
    out += entry.note;
  }
  return out;
}

// Without the test for empty, a needle with nothing loaded would match the first design thread
// that has no code.
bool same_code(std::string_view a, std::string_view b) { return !a.empty() && zorl::core::ascii_iequals(a, b); }

std::optional<ThreadIndex> loaded_thread(const design::Design& design, std::string_view loaded) {
  for (std::size_t i = 0; i < design.threads.size(); ++i) {
    if (same_code(design.threads[i].code, loaded)) return ThreadIndex{i};
  }
  return std::nullopt;
}

// With 4 needles and stops whose codes run A, B, a, none, C, the result is A, B, C and one empty
// text. With 2 needles it is A, B.
std::vector<std::string> loaded_in_order(const design::Design& design, std::span<const production::NeedleStop> plan,
                                         std::size_t needles) {
  std::vector<std::string> out;
  out.reserve(needles);
  for (const production::NeedleStop& stop : plan) {
    // Stopping here keeps the list from growing past `needles`, so the resize at the end can only
    // add empty texts.
    if (out.size() == needles) break;
    // A stop that is skipped here or below takes up no needle; the next usable code moves up into
    // its place.
    if (!stop.thread || !d::valid(design, *stop.thread)) continue;
    const std::string& code = design.threads[stop.thread->value].code;
    if (code.empty()) continue;
    if (std::ranges::any_of(out, [&](const std::string& taken) { return same_code(taken, code); })) continue;
    out.push_back(code);
  }
  out.resize(needles);
  return out;
}

// Focus in a text box that isn't among sheet_boxes doesn't hold the save back.
bool save_due(bool sheet_open, std::optional<WidgetId> focused, std::span<const WidgetId> sheet_boxes) {
  if (!sheet_open || !focused) return true;
  return std::ranges::find(sheet_boxes, *focused) == sheet_boxes.end();
}

// ---- the view ----

void begin_frame(App& app, std::span<const production::Palette> charts) {
  SheetForms::Threads& form = sheet_forms(app).threads;
  const design::Design& design = app.front.design;
  // confirm_removal passes the pair on as it stands, so a pair gone stale since the last frame has
  // to be dropped here.
  if (form.pending_removal) {
    const auto [thread, target] = *form.pending_removal;
    if (thread == target || !d::valid(design, thread) || !d::valid(design, target)) form.pending_removal.reset();
  }
  // The lookup by name runs once: form.chart holds a value afterwards, even if that is 0 because
  // the name wasn't found.
  if (!form.chart) {
    const auto named = std::ranges::find(charts, app.library.chart, &production::Palette::name);
    form.chart = named == charts.end() ? 0 : static_cast<std::size_t>(named - charts.begin());
  }
  // The guard keeps size() - 1 from wrapping round on an empty list. A choice of 7 among 5 charts
  // becomes 4.
  if (!charts.empty()) form.chart = std::min(*form.chart, charts.size() - 1);
  // The sheet's text boxes edit these strings in place, so each needle needs one before drawing: 4
  // entries on a 10-needle machine grow to 10, while 15 stay 15.
  if (app.machine().needles > 1 && app.library.needles.size() < app.machine().needles) {
    app.library.needles.resize(app.machine().needles);
  }
}

View view(const App& app, std::span<const production::Palette> charts) {
  const SheetForms::Threads& form = sheet_forms(app).threads;
  const design::Design& design = app.front.design;
  View v;
  v.multi_needle = app.machine().needles > 1;
  const std::vector<std::size_t> used = uses(design);
  const std::size_t count = design.threads.size();
  v.rows.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    Row row;
    row.index = k;
    row.number = std::to_string(k + 1);
    // A highlight past the end of the list matches no row, so it needs no separate check.
    row.highlighted = form.highlighted && form.highlighted->value == k;
    row.uses = used[k];
    row.removable = count >= 2;
    row.remove_hover = remove_hover(count, used[k]);
    row.needle_item = needle_item(design.threads[k].needle);
    v.rows.push_back(std::move(row));
  }
  if (form.pending_removal) {
    const auto [thread, target] = *form.pending_removal;
    // The same test as in begin_frame, needed again because the app is const here and both indices
    // are used below.
    if (thread != target && d::valid(design, thread) && d::valid(design, target)) {
      Prompt p;
      p.row = thread.value;
      p.text = prompt_text(used[thread.value]);
      p.target_rgb = design.threads[target.value].rgb;
      for (std::size_t i = 0; i < count; ++i) {
        if (i == thread.value) continue;
        // Read before the push, so it is the position the target is about to take. With 4 threads,
        // thread 1 leaving and target 3, the items are threads 0, 2 and 3, and shown is 2.
        if (i == target.value) p.shown = p.items.size();
        p.items.push_back(move_item(i, design.threads[i]));
        // Pushed in step with items, so the item picked in the dropdown gives its thread through
        // the same position.
        p.targets.emplace_back(i);
      }
      v.prompt = std::move(p);
    }
  }
  v.charts.reserve(charts.size());
  for (const production::Palette& chart : charts) v.charts.push_back(chart_item(chart));
  if (!charts.empty()) {
    v.chart = std::min(form.chart.value_or(0), charts.size() - 1);
    const production::Palette& chart = charts[v.chart];
    v.chart_notes = chart.notes;
    for (std::size_t i = 0; i < chart.threads.size(); ++i) {
      // These are indices into the full chart, the form in which pick_swatch takes its entry, so a
      // changed search doesn't alter what an index means.
      if (passes(chart.threads[i], form.search)) v.swatches.push_back(i);
    }
  }
  if (v.multi_needle) {
    v.needles.reserve(app.machine().needles);
    for (std::size_t n = 0; n < app.machine().needles; ++n) {
      NeedleCell cell;
      cell.needle = n + 1;
      // The library's list can be shorter than the machine's needles until begin_frame has
      // lengthened it; such a cell just has no swatch.
      if (n < app.library.needles.size()) {
        if (const auto k = loaded_thread(design, app.library.needles[n])) cell.swatch = design.threads[k->value].rgb;
      }
      v.needles.push_back(cell);
    }
  }
  return v;
}

// ---- the clicks ----

void toggle_highlight(App& app, ThreadIndex k) {
  std::optional<ThreadIndex>& h = sheet_forms(app).threads.highlighted;
  // An empty highlight equals no thread, so the first click sets it and a second on the same
  // thread clears it.
  if (h == k) {
    h.reset();
  } else {
    h = k;
  }
}

void request_removal(App& app, ThreadIndex k) {
  const design::Design& design = app.front.design;
  if (!d::valid(design, k) || design.threads.size() < 2) return;
  const std::vector<std::size_t> used = uses(design);
  if (used[k.value] == 0) {
    // Nothing moves, so any other thread will do as the target.
    remove_thread(app, k, ThreadIndex{k.value == 0 ? 1u : 0u});
    return;
  }
  // A target is found here, since the check above left at least two threads. Nothing in the design
  // changes until confirm_removal.
  if (const auto target = nearest_other(design, k)) sheet_forms(app).threads.pending_removal = std::pair{k, *target};
}

void set_move_target(App& app, ThreadIndex target) {
  auto& pending = sheet_forms(app).threads.pending_removal;
  // A target that is gone or is the leaving thread itself is ignored, and the earlier target
  // stays.
  if (pending && target != pending->first && d::valid(app.front.design, target)) pending->second = target;
}

void confirm_removal(App& app) {
  // The form is emptied before the removal runs, so it doesn't hold the old indices while the
  // thread list changes, and a second confirm does nothing.
  const auto pending = std::exchange(sheet_forms(app).threads.pending_removal, std::nullopt);
  if (pending) remove_thread(app, pending->first, pending->second);
}

void keep_thread(App& app) { sheet_forms(app).threads.pending_removal.reset(); }

void thread_edited(App& app) { app.mark_changed(); }

void set_needle(App& app, ThreadIndex k, std::uint8_t needle) {
  if (!d::valid(app.front.design, k)) return;
  design::Thread& thread = app.front.design.threads[k.value];
  // Picking the needle already set must not count as a change to the design.
  if (thread.needle == needle) return;
  thread.needle = needle;
  app.mark_changed();
}

// Stored unchecked; begin_frame and view both hold it to the list of charts.
void pick_chart(App& app, std::size_t chart) { sheet_forms(app).threads.chart = chart; }

void match_all(App& app, const production::Palette& chart) {
  bool any = false;
  for (design::Thread& thread : app.front.design.threads) {
    const production::PaletteThread* entry = chart.nearest(thread.rgb);
    if (entry == nullptr) continue;
    // The whole thread is overwritten by the chart's, so the needle is set aside and put back
    // afterwards.
    const std::uint8_t needle = thread.needle;
    thread = chart.thread(*entry);
    thread.needle = needle;
    any = true;
  }
  // With no threads, or when the chart offers no nearest entry, nothing was replaced and the
  // design isn't marked changed.
  if (any) app.mark_changed();
}

void pick_swatch(App& app, const production::Palette& chart, std::size_t entry) {
  if (entry >= chart.threads.size()) return;
  design::Design& design = app.front.design;
  const design::Thread picked = chart.thread(chart.threads[entry]);
  const std::optional<ThreadIndex> h = sheet_forms(app).threads.highlighted;
  // A highlight whose thread is gone counts as none: the colour is then appended, which leaves the
  // existing thread indices as they were.
  if (h && d::valid(design, *h)) {
    design::Thread& thread = design.threads[h->value];
    const std::uint8_t needle = thread.needle;
    thread = picked;
    thread.needle = needle;
  } else {
    design.threads.push_back(picked);
  }
  app.mark_changed();
}

void needle_edited(App& app) {
  // Only notes that a write is owed, so typing a thread number doesn't write the library at every
  // key.
  sheet_forms(app).threads.library_unsaved = true;
  app.mark_changed();
}

void load_in_order(App& app) {
  // The plan is taken before the needle list is replaced. The new list has exactly the machine's
  // needle count, so entries kept from a larger machine go.
  const std::vector<production::NeedleStop> plan = needle_plan(app);
  app.library.needles = loaded_in_order(app.front.design, plan, app.machine().needles);
  needle_edited(app);
}

void clear_needles(App& app) {
  // Replaces the list rather than blanking it, so its length becomes the machine's needle count.
  app.library.needles.assign(app.machine().needles, std::string{});
  needle_edited(app);
}

void save_when_settled(App& app, std::optional<WidgetId> focused, std::span<const WidgetId> sheet_boxes) {
  SheetForms::Threads& form = sheet_forms(app).threads;
  // An edit that isn't due keeps its flag, so this has to be called again until the keyboard
  // leaves the sheet's boxes.
  if (!form.library_unsaved || !save_due(app.sheet == SheetKind::Threads, focused, sheet_boxes)) return;
  // Cleared whatever the outcome: a failed save is told once, and the next edit tries again.
  form.library_unsaved = false;
  (void)app.save_library_edit();
}

// Closing also makes a waiting library edit due, because save_due no longer looks at the focus
// once the sheet is gone.
void done(App& app) { app.close_sheet(); }

}  // namespace threads_form
}  // namespace tavelo::app
