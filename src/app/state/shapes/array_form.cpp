/*
 * Turns the array sheet's choices and the selected objects into a proposed array, and from that
 * derives the canvas preview, the sheet's notes and the machine step counts. The proposal is the
 * hub: it measures the operands, gets the layout's offsets and feeds the checks for copies that
 * leave the hoop or overlap. Counting takes a whole stitch plan, so poll_array_counts hands a
 * cut-down clone of the design to a worker and collects the result on a later call. Stitch caches
 * need filling before anything is measured, since an object without them is measured by its box
 * alone.
 */
#include "app/state/shapes/array_form.hpp"

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas/array_copies.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "ops/arrange.hpp"
#include "pattern/pattern.hpp"
#include "production/units.hpp"
#include "stitch/plan/copies.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/stitch.hpp"
#include "ops/align.hpp"
#include "app/state/canvas/arrange.hpp"

namespace tavelo::app {

namespace array_form {

namespace {

bool has(std::span<const ObjectId> ids, ObjectId id) { return std::ranges::find(ids, id) != ids.end(); }

const char* plural(std::uint32_t n) { return n == 1 ? "" : "s"; }

// What an object's measure depends on: its stitches (a block list is never changed once
// made, and holding it keeps its address from being reused), its role, and without
// stitches its box.
struct MeasureKey {
  ObjectId id;
  design::BlockCache blocks;
  bool role = false;
  geom::BBox box;
  friend bool operator==(const MeasureKey&, const MeasureKey&) = default;
};
struct Measured {
  std::vector<ObjectId> ids;
  std::vector<MeasureKey> key;
  ArraySource source;
};

}  // namespace

// The sheet and the canvas measure the same objects several times a frame, and collecting
// every stitch point for the hull is the costly part: the last two measures are kept,
// one per window thread, while their objects stay as they were.
ArraySource measure(const design::Design& design, std::span<const ObjectId> ids) {
  thread_local std::array<std::optional<Measured>, 2> kept;
  thread_local std::size_t next = 0;
  std::vector<MeasureKey> key;
  key.reserve(ids.size());
  for (const design::EmbObject& o : design.objects) {
    if (!has(ids, o.id)) continue;
    // With cached blocks the box is left empty, so the block list alone marks a change and no box
    // is worked out. Without them the box is the whole measure, so it has to be in the key.
    key.push_back({o.id, o.cached_blocks, o.role.has_value(), o.cached_blocks ? geom::BBox{} : design::object_bbox(o)});
  }
  for (const std::optional<Measured>& m : kept) {
    if (m && std::ranges::equal(m->ids, ids) && m->key == key) return m->source;
  }
  Measured made{std::vector<ObjectId>(ids.begin(), ids.end()), std::move(key), array_source(design.objects, ids)};
  ArraySource out = made.source;
  kept[next] = std::move(made);
  // The slots are filled in turn, whichever was read last. Two are enough for view, which measures
  // the selection for the pitch and the operands for the proposal.
  next = 1 - next;
  return out;
}

bool pauses(const design::Design& design, std::span<const ObjectId> ids) {
  for (const design::EmbObject& o : design.objects) {
    if (!has(ids, o.id)) continue;
    if (o.seq.stop_after) return true;
    if (o.cached_blocks && std::ranges::any_of(*o.cached_blocks, [](const Block& b) { return b.stop.has_value(); })) {
      return true;
    }
  }
  return false;
}

std::uint32_t cells(const design::ArrayLayout& layout) {
  return std::max<std::uint32_t>(layout.columns, 1) * std::max<std::uint32_t>(layout.rows, 1);
}

// For a grid of 3 by 4, a count of 7 gives 7, while 0, 12 or 20 all give 12.
std::uint32_t grid_copies(const design::ArrayLayout& layout) {
  const std::uint32_t all = cells(layout);
  return layout.count > 0 && layout.count < all ? layout.count : all;
}

// Typing 12 into a 3 by 4 grid stores 0, so the grid stays full if it later grows to 5 by 4 and
// then reads 20. Typing 0 also means the whole grid.
void set_grid_copies(design::ArrayLayout& layout, std::uint32_t copies) {
  layout.count = copies < cells(layout) ? copies : 0;
}

std::string order_text(const OrderCounts& counts) {
  return fmt::format("{} machine step{}, {} pause{}", counts.steps, plural(counts.steps), counts.pauses,
                     plural(counts.pauses));
}

std::string counts_text(const ArrayCounts& counts) {
  return fmt::format("Stage by stage: {}. Copy by copy: {}.", order_text(counts.stages), order_text(counts.copies));
}

std::string length_text(double mm, bool inches) {
  return inches ? fmt::format("{:.2f} in", mm / 25.4) : fmt::format("{:.1f} mm", mm);
}

// When the operands measure as empty it returns early with no offsets and empty preview bounds,
// which outside, overlaps and show_array_preview test for first.
Proposal proposal(const App& app) {
  Proposal out;
  out.operands = array_operands(app);
  out.source = measure(app.front.design, out.operands);
  if (out.source.bounds.is_empty()) return out;
  ops::arrange::Offsets made = ops::arrange::layout_offsets(array_choices(app).layout, out.source.bounds);
  out.preview.offsets.reserve(made.offsets.size());
  // Stored offsets are in tenths of a millimetre and the preview is in millimetres, so 255 becomes
  // 25.5. This has to read the offsets before the next line moves them out.
  for (const auto& [x, y] : made.offsets) out.preview.offsets.push_back({x / 10.0, y / 10.0});
  out.offsets = std::move(made.offsets);
  out.preview.shift = made.shift;
  out.preview.bounds = out.source.bounds;
  return out;
}

std::vector<std::size_t> outside(const Proposal& proposal, const design::Hoop& hoop) {
  std::vector<std::size_t> out;
  const canvas::ArrayPreview& p = proposal.preview;
  if (p.bounds.is_empty()) return out;
  for (std::size_t k = 0; k < p.offsets.size(); ++k) {
    // The shift applies to the original as well as its copies, so it is added to each offset
    // before the test. One hull point off the field is enough to list the copy.
    const geom::Pt d = p.shift + p.offsets[k];
    const bool leaves = std::ranges::any_of(proposal.source.hull,
                                            [&](geom::Pt q) { return !hoop.fits_point(q + d, {}); });
    if (leaves) out.push_back(k);
  }
  return out;
}

bool overlaps(const Proposal& proposal, const design::ArrayLayout& layout) {
  if (proposal.source.bounds.is_empty()) return false;
  const design::ArrayRec record{ObjectId{0}, proposal.operands,         layout, proposal.offsets,
                                {},          design::ArrayOrder::Stages};
  return stitch::plan::copies::copies_overlap(proposal.source.bounds, proposal.source.hull, record);
}

design::Design trimmed(const design::Design& design, std::span<const ObjectId> operands,
                       const design::ArrayLayout& layout, std::span<const design::CopyOffset> offsets,
                       design::ArrayOrder order) {
  design::Design out = design.clone();
  std::erase_if(out.objects, [&](const design::EmbObject& o) { return !has(operands, o.id); });
  // Other arrays and stage groups may name objects just erased, and an existing array over these
  // operands would be counted besides the proposed one.
  out.arrays.clear();
  out.stage_groups.clear();
  out.arrays.push_back(design::ArrayRec{ObjectId{0},
                                        std::vector<ObjectId>(operands.begin(), operands.end()),
                                        layout,
                                        std::vector<design::CopyOffset>(offsets.begin(), offsets.end()),
                                        {},
                                        order});
  return out;
}

OrderCounts count(const design::Design& trimmed) {
  pattern::Pattern plan;
  stitch::plan::assemble(plan, trimmed, trimmed.sewing);
  // Each colour change or stop ends one step and the last step has nothing after it, hence the 1:
  // two colour changes and one stop make four steps. Pauses are a separate tally.
  const std::size_t steps = plan.count(pattern::Cmd::ColorChange) + plan.count(pattern::Cmd::Stop) + 1;
  return {static_cast<std::uint32_t>(steps), static_cast<std::uint32_t>(plan.pauses().size())};
}

// Takes the design by value because it rewrites the array's order between the two plans.
ArrayCounts count_both(design::Design trimmed) {
  ArrayCounts out;
  if (!trimmed.arrays.empty()) out.layout = trimmed.arrays.front().layout;
  for (const design::ArrayOrder order : {design::ArrayOrder::Stages, design::ArrayOrder::Copies}) {
    if (!trimmed.arrays.empty()) trimmed.arrays.front().order = order;
    (order == design::ArrayOrder::Stages ? out.stages : out.copies) = count(trimmed);
  }
  return out;
}

View view(const App& app) {
  const ArrayChoices& f = array_choices(app);
  const design::ArrayLayout& l = f.layout;
  View v;
  v.editing = f.edit.has_value();
  v.title = v.editing ? edit_title : new_title;
  v.primary = v.editing ? change_label : make_label;
  v.inches = app.library.units == production::Units::Inches;

  // The pitch reads from the selected objects' own box, whatever array they belong to.
  std::string pitches;
  if (!l.circle) {
    const geom::BBox box = measure(app.front.design, app.front.selection).bounds;
    const bool sized = !box.is_empty();
    // A gap lies between neighbouring copies, so the box is added to get the pitch: a 2 mm gap
    // beside a 30 mm wide box reads as 32.0 mm apart. Any other spacing is taken as the pitch
    // itself, and an empty box adds nothing.
    const double across = l.across + (l.spacing[0] == design::Spacing::Gap && sized ? box.width() : 0.0);
    const double down = l.down + (l.spacing[1] == design::Spacing::Gap && sized ? box.height() : 0.0);
    pitches = fmt::format(", {} apart across, {} down", length_text(across, v.inches), length_text(down, v.inches));
  }
  v.fit_summary = fmt::format("{} copies{}", ops::arrange::count(l), pitches);

  const Proposal p = proposal(app);
  if (const std::size_t out = outside(p, app.front.design.hoop).size(); out > 0) {
    v.outside_note = fmt::format("{} of them leave the {}'s sewing field (red on the canvas).", out,
                                 app.front.design.hoop.name);
  }
  if (f.counts) {
    v.counts = counts_text(*f.counts);
    v.counts_dim = f.counts->layout != l;
  }
  v.overlap_note = f.order == design::ArrayOrder::Stages && overlaps(p, l);
  return v;
}

void primary(App& app) {
  app.close_sheet();
  apply_array(app);
}

}  // namespace array_form

void open_array_sheet(App& app) {
  if (app.front.selection.empty()) {
    app.toast_err(std::string(array_form::nothing_selected));
    return;
  }
  // Both measure and pauses read the cached blocks, so the caches are filled before the order is
  // chosen and the preview framed.
  app.fill_stitch_caches();
  ArrayChoices& f = array_choices(app);
  if (const std::optional<std::size_t> at = selected_array(app)) {
    const design::ArrayRec& array = app.front.design.arrays[*at];
    f.edit = array.id;
    f.layout = array.layout;
    f.order = array.order;
  } else {
    // The layout stays as it was last used.
    f.edit.reset();
    f.order = array_form::pauses(app.front.design, app.front.selection) ? design::ArrayOrder::Stages
                                                                        : design::ArrayOrder::Copies;
  }
  // Counts left from an earlier opening may belong to other objects, which their layout alone
  // would not show.
  f.counts.reset();
  app.open_sheet(SheetKind::Array);
  show_array_preview(app);
}

canvas::ArrayPreview array_preview(const App& app) { return array_form::proposal(app).preview; }

std::vector<std::size_t> array_outside(const App& app) {
  return array_form::outside(array_form::proposal(app), app.front.design.hoop);
}

bool array_preview_overlaps(const App& app) {
  return array_form::overlaps(array_form::proposal(app), array_choices(app).layout);
}

void show_array_preview(App& app) {
  const canvas::ArrayPreview p = array_preview(app);
  if (p.bounds.is_empty()) return;
  const design::Hoop& hoop = app.front.design.hoop;
  // The hoop is centred on the origin, so a 100 by 80 mm hoop gives a frame from -50, -40 to 50,
  // 40 before the copies widen it.
  geom::BBox frame{{-hoop.width / 2.0, -hoop.height / 2.0}, {hoop.width / 2.0, hoop.height / 2.0}};
  for (const geom::Pt& offset : p.offsets) {
    const geom::Pt d = p.shift + offset;
    frame.merge({p.bounds.min + d, p.bounds.max + d});
  }
  app.front.camera.push_view();
  // A few frames, so the fit lands once the sheet beside the canvas has its size.
  canvas_state(app).fit_request = CanvasState::FitRequest{frame.min, frame.max, 3};
}

void fit_array(App& app) {
  const ArraySource source = array_source(app.front.design.objects, array_operands(app));
  const std::optional<design::ArrayLayout> fitted = source.bounds.is_empty()
                                                        ? std::nullopt
                                                        : ops::arrange::fit(array_choices(app).layout, source.bounds,
                                                                            source.hull, app.front.design.hoop);
  // Reached both when nothing has a box and when no layout fits; the sheet's layout is left as it
  // was.
  if (!fitted) {
    say(app, std::string(array_form::none_fit));
    return;
  }
  array_choices(app).layout = *fitted;
  say(app, fmt::format("{} fit in the {}", ops::arrange::count(*fitted), app.front.design.hoop.name));
  show_array_preview(app);
}

OrderCounts array_counts(const App& app, design::ArrayOrder order) {
  const array_form::Proposal p = array_form::proposal(app);
  return array_form::count(
      array_form::trimmed(app.front.design, p.operands, array_choices(app).layout, p.offsets, order));
}

// Works in small steps over repeated calls: one call may take a finished result, cancel an
// outdated run or start a new one, and it asks for a repaint while a run is going so that the
// result gets picked up.
void poll_array_counts(App& app, Host& window) {
  std::shared_ptr<ArrayCountsRun>& run = array_counts_run(app);
  if (app.sheet != SheetKind::Array) {
    // The worker holds its own share of the run, so letting go here does not pull it from under
    // the job. The job reads the flag once, before it counts; past that point it finishes and its
    // result goes unread.
    if (run) run->cancel->store(true);
    run.reset();
    return;
  }
  ArrayChoices& f = array_choices(app);
  if (run) {
    std::optional<ArrayCounts> done;
    {
      // Held just long enough to take the result out. The worker counts before it locks, so this
      // thread does not wait for a plan.
      const std::lock_guard hold(run->lock);
      done = std::exchange(run->done, std::nullopt);
    }
    if (done) {
      // A run for a layout changed since is dropped; the current one starts below.
      if (done->layout == f.layout) f.counts = std::move(*done);
      run.reset();
      window.request_repaint();
    } else if (run->layout != f.layout) {
      run->cancel->store(true);
      run.reset();
    }
  }
  // Counts or a run for the current layout mean there is nothing to start. Outdated counts get
  // past this check but stay in place, shown dimmed, until new ones replace them.
  if ((f.counts && f.counts->layout == f.layout) || run) {
    if (run) window.request_repaint_after(job_repaint_seconds);
    return;
  }
  // The clone is made here: the caches it shares are only read on the worker.
  const array_form::Proposal p = array_form::proposal(app);
  const auto trimmed = std::make_shared<design::Design>(
      array_form::trimmed(app.front.design, p.operands, f.layout, p.offsets, f.order));
  auto next = std::make_shared<ArrayCountsRun>();
  next->layout = f.layout;
  try {
    app.job_workers.start(next->cancel, [next, trimmed] {
      if (next->cancel->load()) return;
      ArrayCounts counts = array_form::count_both(*trimmed);
      counts.layout = next->layout;
      const std::lock_guard hold(next->lock);
      next->done = std::move(counts);
    });
  } catch (const std::system_error&) {
    // No thread to spare: count here, once for this layout.
    ArrayCounts counts = array_form::count_both(*trimmed);
    // With the current layout on the counts, the check above returns on the next call, so this
    // slow path is not repeated every frame.
    counts.layout = f.layout;
    f.counts = std::move(counts);
    return;
  }
  // Stored only once the job has started: had start thrown, a run kept here would never deliver
  // and would hold up further counting.
  run = std::move(next);
  window.request_repaint_after(job_repaint_seconds);
}

}  // namespace tavelo::app
