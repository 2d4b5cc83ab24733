// The walk over a design's items, objects and blocks, the travel between blocks while
// thread is sewn, and the finishing passes over the stitch list.
#include <algorithm>
#include <limits>
#include <ranges>
#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "color/color.hpp"
#include "polyops/polyops.hpp"
#include "stitch/branch/branch.hpp"
#include "stitch/plan/copies.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/satin/satin.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::stitch::plan {

using design::Design;
using design::EmbObject;
using design::params::Style;
using design::params::Tie;
using design::params::Trim;

namespace {

// Travel routes may leave the covering stitches for at most this much, mm.
constexpr double shown_limit_mm = 1.0;
// What the search inside an object may count as shown on the way, tried in turn; the
// route it finds must still show at most `shown_limit_mm`.
constexpr double search_limits_mm[] = {shown_limit_mm, 8.0, 1e9};
// Less than a trim inside a fill shows: a tie-off and a tie-in of four 0.6 mm stitches
// each lie about 5 mm of thread on top, beside the two tails of the cut.
constexpr double trim_shown_mm = 4.0;

// No machine sews this far from the hoop centre. A design from outside may still place
// stitches or copies there, and every millimetre of a move is written as machine steps,
// so blocks beyond it are not sewn and the frame never moves beyond it.
constexpr double reach_mm = 10'000.0;

bool within_reach(const Block& b, Units shift) {
  const double sx = shift.x / 10.0, sy = shift.y / 10.0;
  return std::all_of(b.points.begin(), b.points.end(), [&](Pt p) {
    return std::abs(p.x + sx) <= reach_mm && std::abs(p.y + sy) <= reach_mm;
  });
}

std::size_t thread_of(const EmbObject& o) { return o.color.value; }

std::uint32_t meta_object(std::size_t index) {
  return index < pattern::no_object ? static_cast<std::uint32_t>(index) : pattern::no_object - 1;
}

bool is_column(const EmbObject& o) { return std::holds_alternative<design::Column>(o.shape); }

bool rev_object(const EmbObject& o) { return o.params.rev != 0; }

double min_spacing(const EmbObject& o) { return rev_object(o) ? o.params.min_len : 0.0; }

bool low_kind(StitchKind k) { return k == StitchKind::Underlay || k == StitchKind::Top; }

// A rev satin line or column, whose entry and crowded points the plan moves aside.
bool rev_satin_block(const EmbObject& o, const Block& b) {
  return rev_object(o) && b.kind == StitchKind::Top && o.style == Style::Satin && !o.params.merrow &&
         (std::holds_alternative<design::Path>(o.shape) || is_column(o));
}

bool has_outline(const EmbObject& o) {
  switch (o.style) {
    case Style::Tatami:
    case Style::SatinFill:
    case Style::Contour:
    case Style::Guided:
    case Style::Motif:
    case Style::Stipple: return true;
    case Style::Applique: return std::holds_alternative<design::Text>(o.shape);
    default: return false;
  }
}

bool column_satin(const EmbObject& o) { return is_column(o) && (o.style == Style::Zigzag || o.style == Style::Satin); }

// A satin or zigzag sewn along lines: a path's, or each ring of an area's. The merrow
// border of a closed satin path lies inside its ring, not across it, and is no such line.
bool satin_line(const EmbObject& o) {
  if (o.style != Style::Zigzag && o.style != Style::Satin) return false;
  if (const auto* path = std::get_if<design::Path>(&o.shape)) return !(o.style == Style::Satin && path->closed && o.params.merrow);
  return std::holds_alternative<design::Area>(o.shape);
}

// What a satin's later stitching covers: a column's outline, or the bands of a satin
// line, as its blocks are made of the same lines.
geom::Rings satin_ground(const EmbObject& o) {
  if (!satin_line(o)) return o.rings();
  geom::Rings out;
  for (auto& [points, closed] : o.paths()) {
    if (closed && points.size() >= 3) points.push_back(points.front());
    geom::Rings band = satin::line_band(points, o.params);
    out.insert(out.end(), std::make_move_iterator(band.begin()), std::make_move_iterator(band.end()));
  }
  return out;
}

// Whether the object's stitching is dense enough to hide travel of another object.
bool surface(const EmbObject& o) {
  if (!o.visible) return false;
  if (is_column(o)) return o.style == Style::Zigzag || o.style == Style::Satin;
  if (o.style != Style::Tatami && o.style != Style::SatinFill && o.style != Style::Guided) return false;
  if (o.params.blend) return true;
  const double spacing = o.params.gradient ? std::fmax(o.params.gradient->from, o.params.gradient->to) : o.params.spacing;
  return spacing <= 0.8;
}

Pt unit_towards(Pt from, Pt to) { return (to - from).norm(); }

// Whether the needle or the entry lies beyond the reach of every shape of both lists, so
// that the router finds no way over their union and the union need not be made.
bool ends_beyond(std::span<const branch::Shape> a, std::span<const branch::Shape> b, Pt from, Pt to) {
  const auto beyond = [&](Pt q) { return branch::beyond_reach(a, q) && branch::beyond_reach(b, q); };
  return beyond(from) || beyond(to);
}

// A stretch of an object's area that no other stretch's box meets: the area's rings
// whose boxes meet one another, in their order. Each lies under the even-odd rule as it
// lies in the whole area, and none meets another, so the pieces together are the area.
struct AreaPiece {
  geom::Rings rings;
  geom::BBox box;
};

struct Regions {
  std::optional<std::vector<AreaPiece>> pieces;
  bool hide_made = false;
  std::optional<GrownRings> hide;
  std::optional<branch::Cover> own;
  std::optional<geom::Rings> wide;
};

// What one block entry asks the travel decision.
struct Entry {
  std::size_t index = 0;  // the object's position
  const EmbObject* object = nullptr;
  const Block* block = nullptr;
  const Block* previous = nullptr;  // the block before it in the object, if any
  std::span<const Block> later;     // this block and the object's blocks after it
  std::span<const Block> all;       // every block of the object, in sewing order
  std::size_t k = 0;
  bool forced = false;
  Trim rule = Trim::Auto;
  bool plain = false;
  bool kind1_sewn = false;
  bool branching = false;
  std::optional<std::size_t> previous_object;  // the object of the item before
};

// The earlier surfaces filed by the cells of a coarse grid, so that gathering the ones
// near a travel looks at those only and not at every object sewn so far. Objects enter
// in design order; each cell's list stays ascending.
class SurfaceIndex {
 public:
  static constexpr double cell = 16.0;  // mm

  // Files a surface by the box of its area's points.
  void add(std::size_t index, const geom::BBox& area_box) {
    if (area_box.is_empty()) return;
    const geom::BBox grown = branch::reach_box(area_box);
    const Box box{grown.min, grown.max};
    all_.push_back({index, box});
    const auto [c0, c1, r0, r1] = span(box.min, box.max);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > 1024) {
      wide_.push_back(all_.size() - 1);
      return;
    }
    for (std::int64_t r = r0; r <= r1; ++r)
      for (std::int64_t c = c0; c <= c1; ++c) cells_[key(c, r)].push_back(all_.size() - 1);
  }

  // Forgets the surfaces of objects from `index` on, as if they had never been filed.
  void drop_from(std::size_t index) {
    std::size_t keep = 0;
    while (keep < all_.size() && all_[keep].index < index) ++keep;
    if (keep == all_.size()) return;
    all_.resize(keep);
    const auto cut = [&](std::vector<std::size_t>& list) {
      while (!list.empty() && list.back() >= keep) list.pop_back();
    };
    cut(wide_);
    for (auto& [key, list] : cells_) cut(list);  // each list ascending; the order visited changes nothing
  }

  // The filed surfaces below `limit` whose box meets the window, ascending by index.
  std::vector<std::size_t> near(std::size_t limit, Pt min, Pt max) const {
    std::vector<std::size_t> found;
    const auto take = [&](std::size_t k) {
      const Filed& f = all_[k];
      if (f.index < limit && f.box.min.x <= max.x && min.x <= f.box.max.x && f.box.min.y <= max.y && min.y <= f.box.max.y)
        found.push_back(k);
    };
    const auto [c0, c1, r0, r1] = span(min, max);
    if (!(c0 <= c1 && r0 <= r1) || static_cast<double>(c1 - c0 + 1) * static_cast<double>(r1 - r0 + 1) > static_cast<double>(all_.size())) {
      for (std::size_t k = 0; k < all_.size(); ++k) take(k);
    } else {
      for (const std::size_t k : wide_) take(k);
      for (std::int64_t r = r0; r <= r1; ++r)
        for (std::int64_t c = c0; c <= c1; ++c) {
          const auto it = cells_.find(key(c, r));
          if (it != cells_.end())
            for (const std::size_t k : it->second) take(k);
        }
      std::sort(found.begin(), found.end());
      found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    std::vector<std::size_t> out;
    out.reserve(found.size());
    for (const std::size_t k : found) out.push_back(all_[k].index);
    return out;
  }

 private:
  struct Box {
    Pt min, max;
  };
  struct Filed {
    std::size_t index;
    Box box;
  };
  static std::int64_t at(double v) { return zorl::core::saturate_cast<std::int64_t>(std::floor(v / cell)); }
  static std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t> span(Pt min, Pt max) {
    return {at(min.x), at(max.x), at(min.y), at(max.y)};
  }
  static std::uint64_t key(std::int64_t c, std::int64_t r) {
    return (static_cast<std::uint64_t>(c) << 32) ^ (static_cast<std::uint64_t>(r) & 0xffffffffULL);
  }

  std::vector<Filed> all_;  // in the order filed: ascending index
  std::vector<std::size_t> wide_;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;  // looked up, never iterated
};

// Where a run stood before one item: enough to sew on from there as if the items
// before it had just been sewn.
struct Mark {
  std::size_t stitches = 0;
  std::size_t sewn = 0;
  std::size_t colours = 0;
  std::size_t notes = 0;
  // The record before `stitches`: a colour change takes back a stop it follows.
  std::optional<std::pair<pattern::Stitch, pattern::Meta>> before;
  Units last;
  Units offset;
  bool open = false;
  std::optional<Pt> prev;
  std::optional<std::size_t> pending_stop;
  std::optional<std::size_t> thread;
  Tie tie_off = Tie::Small;
  std::uint32_t last_object = pattern::no_object;
  Trim prev_rule = Trim::Auto;
  bool force_trim = false;
  bool branch_on = false;
  std::optional<std::size_t> branch_from;
  std::size_t reads = 0;  // the furthest object position the item read
};

class Run {
 public:
  Run(const Design& design, const design::params::Sewing& sewing, bool keep = false)
      : design_(design), sewing_(sewing), a_(sewing.max_move), regions_(design.objects.size()),
        area_(design.objects.size()), area_box_(design.objects.size()), area_done_(design.objects.size(), false),
        keep_(keep) {}

  // The plan of the design as it is now. A run that keeps its marks sews again only from
  // the first item that reads an object from `unchanged` on, and keeps the travel regions
  // of the objects before `reshaped`.
  // Told of each item sewn, it may stop a run that keeps its marks: the run then gives
  // none, and the next one sews on from the item it stopped before.
  std::optional<pattern::Pattern> plan(std::size_t unchanged = 0, std::size_t reshaped = 0,
                                       const Progress& progress = {});
  void reuse(std::vector<pattern::Stitch> stitches, std::vector<pattern::Meta> metas) {
    stitches.clear();
    metas.clear();
    a_.stitches = std::move(stitches);
    a_.metas = std::move(metas);
  }

 private:
  const Design& design_;
  const design::params::Sewing& sewing_;
  Asm a_;
  std::optional<std::size_t> thread_;
  std::vector<pattern::Colour> colours_;
  std::vector<std::size_t> threads_;
  std::vector<pattern::PauseNote> notes_;
  Tie tie_off_ = Tie::Small;
  std::uint32_t last_object_ = pattern::no_object;
  Trim prev_rule_ = Trim::Auto;
  bool force_trim_ = false;
  bool branch_on_ = false;
  std::optional<std::size_t> branch_from_;  // the object the previous item sewed
  std::vector<Regions> regions_;
  std::vector<std::optional<geom::Rings>> area_;
  std::vector<geom::BBox> area_box_;  // of each area's points, empty when it has none
  std::vector<bool> area_done_;
  SurfaceIndex surfaces_;
  std::vector<std::uint32_t> mark_;  // per object, for `joined_to_ends`
  std::uint32_t mark_stamp_ = 0;
  std::size_t filed_ = 0;  // objects below this index have been offered to `surfaces_`
  std::optional<branch::InnerTravel> inner_;  // of the item being sewn, once asked for
  bool inner_made_ = false;
  // Kept between plans: the items sewn, where the run stood before each and at the end.
  bool keep_ = false;
  std::vector<copies::Item> items_;
  std::vector<Mark> marks_;
  Mark end_;
  std::size_t reads_ = 0;

  // A question about one object's travel: the object, one more number that settles the
  // answer (a thread, an object) and the ends.
  struct EndsKey {
    std::size_t index;
    std::size_t other;
    Pt from, to;
    // By their bits, as the hash reads them: 0 and -0 are told apart.
    friend bool operator==(const EndsKey& a, const EndsKey& b) {
      const auto bits = [](Pt q) { return std::pair{std::bit_cast<std::uint64_t>(q.x), std::bit_cast<std::uint64_t>(q.y)}; };
      return a.index == b.index && a.other == b.other && bits(a.from) == bits(b.from) && bits(a.to) == bits(b.to);
    }
  };
  struct EndsKeyHash {
    std::size_t operator()(const EndsKey& k) const {
      std::uint64_t h = k.index * 0x9e3779b97f4a7c15ULL ^ k.other;
      for (const double v : {k.from.x, k.from.y, k.to.x, k.to.y}) h = (h ^ std::bit_cast<std::uint64_t>(v)) * 0x100000001b3ULL;
      return static_cast<std::size_t>(h);
    }
  };
  // The way found into a new object across earlier surfaces (none: refused), by object,
  // thread and ends: it reads only the objects before that one, so it holds while they
  // keep their shapes, whatever their order settings.
  std::unordered_map<EndsKey, std::optional<branch::Route>, EndsKeyHash> across_;  // looked up, never iterated in order

  // The way found branching from the previous object into an object and those after it,
  // by object, previous object and ends, with the objects whose shapes it was found
  // across: it holds while those and the previous one keep their shapes.
  static constexpr std::size_t no_object_index = static_cast<std::size_t>(-1);
  struct Branched {
    std::vector<std::size_t> gathered;
    std::optional<branch::Route> route;
  };
  std::unordered_map<EndsKey, Branched, EndsKeyHash> branching_;  // looked up, never iterated in order

  Mark mark() const;
  void restore(const Mark& m);
  void forget_from(std::size_t reshaped);

  void sew_item(const copies::Item& item);
  void sew_block(Entry& e, const EmbObject& o, bool own_stops);
  void frame_out(std::size_t index);
  void stop_note(std::string text) { notes_.push_back({a_.stitches.size(), std::move(text)}); }
  void tie_in(Pt p, const Block& b, const EmbObject& o, std::size_t index);
  std::vector<Pt> block_points(const Block& b, const EmbObject& o);
  void finish();

  // ---- travel while thread is open ----
  void connect_open(const Entry& e, Pt p);
  void straight_run(Pt from, Pt to, std::uint32_t object);
  GrownRings* hide(std::size_t index);
  const branch::Cover& own(std::size_t index);
  const geom::Rings& wide(std::size_t index);
  const geom::Rings& area(std::size_t index);
  // The box of the area's points; empty when it has none.
  const geom::BBox& area_box(std::size_t index);
  const std::vector<AreaPiece>& area_pieces(std::size_t index);
  // The surfaces below `limit` reachability could keep for the move, ascending.
  template <class Matches>
  std::vector<std::size_t> joined_to_ends(std::size_t limit, const geom::BBox& window, Pt from, Pt to,
                                          std::span<const branch::Shape> start, Matches&& matches);
  // Whether the object's area may be kept by reachability along a path with this
  // window: its box grown as reachability grows it meets the window.
  bool area_near(std::size_t index, const geom::BBox& window);
  // The surfaces of earlier objects that can hide the move, before their union.
  std::vector<branch::Shape> earlier_surfaces(std::size_t limit, Pt from, Pt to, std::span<const branch::Shape> start);
  branch::InnerTravel* inner(const Entry& e);
};

Mark Run::mark() const {
  Mark m;
  m.stitches = a_.stitches.size();
  m.sewn = a_.sewn.size();
  m.colours = colours_.size();
  m.notes = notes_.size();
  if (!a_.stitches.empty()) m.before = std::pair{a_.stitches.back(), a_.metas.back()};
  m.last = a_.last;
  m.offset = a_.offset;
  m.open = a_.open;
  m.prev = a_.prev;
  m.pending_stop = a_.pending_stop;
  m.thread = thread_;
  m.tie_off = tie_off_;
  m.last_object = last_object_;
  m.prev_rule = prev_rule_;
  m.force_trim = force_trim_;
  m.branch_on = branch_on_;
  m.branch_from = branch_from_;
  return m;
}

void Run::restore(const Mark& m) {
  // The lists only grew after the mark, but for the one record a colour change took back.
  const std::size_t kept = m.before ? m.stitches - 1 : 0;
  a_.stitches.resize(std::min(a_.stitches.size(), kept));
  a_.metas.resize(std::min(a_.metas.size(), kept));
  if (m.before) {
    a_.stitches.push_back(m.before->first);
    a_.metas.push_back(m.before->second);
  }
  a_.keep_sewn(m.sewn);
  colours_.resize(m.colours);
  threads_.resize(m.colours);
  notes_.resize(m.notes);
  a_.last = m.last;
  a_.offset = m.offset;
  a_.open = m.open;
  a_.prev = m.prev;
  a_.pending_stop = m.pending_stop;
  thread_ = m.thread;
  tie_off_ = m.tie_off;
  last_object_ = m.last_object;
  prev_rule_ = m.prev_rule;
  force_trim_ = m.force_trim;
  branch_on_ = m.branch_on;
  branch_from_ = m.branch_from;
}

void Run::forget_from(std::size_t reshaped) {
  const std::size_t n = design_.objects.size();
  const std::size_t from = std::min({reshaped, n, regions_.size()});
  regions_.resize(from);
  area_.resize(from);
  area_box_.resize(from);
  area_done_.resize(from);
  regions_.resize(n);
  area_.resize(n);
  area_box_.resize(n);
  area_done_.resize(n, false);
  surfaces_.drop_from(from);
  filed_ = std::min(filed_, from);
  std::erase_if(across_, [&](const auto& entry) { return entry.first.index > from; });
  std::erase_if(branching_, [&](const auto& entry) {
    const auto& [key, branched] = entry;
    const bool previous = key.other != no_object_index && key.other >= from;
    return previous || std::any_of(branched.gathered.begin(), branched.gathered.end(),
                                   [&](std::size_t j) { return j >= from; });
  });
}

std::optional<pattern::Pattern> Run::plan(std::size_t unchanged, std::size_t reshaped, const Progress& progress) {
  const std::vector<copies::Item> items = copies::items(design_);
  const auto index_of = [](const copies::Item& item) {
    const auto* piece = std::get_if<copies::Piece>(&item);
    return piece ? piece->object : std::get<copies::Object>(item).index;
  };
  // Sewing resumes before the first item that differs, reads a changed object or is a
  // piece of copies (whose blocks come from other objects).
  std::size_t from = 0;
  if (keep_ && !marks_.empty()) {
    const std::size_t limit = std::min(items.size(), items_.size());
    while (from < limit && items[from] == items_[from] && std::holds_alternative<copies::Object>(items[from]) &&
           index_of(items[from]) < unchanged && marks_[from].reads < unchanged)
      ++from;
    if (from == items_.size()) {
      restore(end_);
    } else {
      restore(marks_[from]);
    }
    marks_.resize(from);
    forget_from(reshaped);
  } else if (keep_) {
    forget_from(0);
  }
  if (from == 0) {
    // Nearly every block point becomes one record: reserving spares the copies of growth.
    std::size_t points = 0;
    for (const copies::Item& item : items) {
      const auto count = [&](const std::vector<Block>& blocks) {
        for (const Block& b : blocks) points += b.points.size();
      };
      if (const auto* piece = std::get_if<copies::Piece>(&item)) {
        count(piece->blocks);
      } else if (const auto& cache = design_.objects[std::get<copies::Object>(item).index].cached_blocks) {
        count(*cache);
      }
    }
    points = std::min<std::size_t>(points + points / 8 + 16, std::size_t{1} << 26);
    a_.stitches.reserve(points);
    a_.metas.reserve(points);
    a_.sewn.reserve(points);
  }
  const std::size_t first = from;
  for (std::size_t k = from; k < items.size(); ++k) {
    if (keep_ && progress && k > first &&
        !progress(static_cast<float>(k - first) / static_cast<float>(items.size() - first))) {
      // What was sewn stands as if the design ended here: the next run resumes at k.
      items_.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(k));
      end_ = mark();
      return std::nullopt;
    }
    if (keep_) marks_.push_back(mark());
    reads_ = index_of(items[k]);
    sew_item(items[k]);
    if (keep_) marks_.back().reads = reads_;
  }
  if (progress) (void)progress(1.0f);
  pattern::Pattern out;
  if (!keep_) {
    finish();
    out.stitches = std::move(a_.stitches);
    out.metas = std::move(a_.metas);
    out.colours = std::move(colours_);
    out.threads = std::move(threads_);
    out.pause_notes = std::move(notes_);
    return out;
  }
  // The finishing passes rewrite the list in place: they run on it, and the list as sewn
  // comes back for the next plan to resume in.
  items_ = items;
  end_ = mark();
  std::vector<pattern::Stitch> stitches = a_.stitches;
  std::vector<pattern::Meta> metas = a_.metas;
  std::vector<pattern::PauseNote> notes = notes_;
  const std::size_t sewn = a_.sewn.size();
  finish();
  out.stitches = std::exchange(a_.stitches, std::move(stitches));
  out.metas = std::exchange(a_.metas, std::move(metas));
  out.pause_notes = std::exchange(notes_, std::move(notes));
  out.colours = colours_;
  out.threads = threads_;
  a_.keep_sewn(sewn);
  restore(end_);
  return out;
}

void Run::frame_out(std::size_t index) {
  const EmbObject& o = design_.objects[index];
  if (o.style != Style::Applique || !o.params.applique.frame_out || a_.stitches.empty()) return;
  const Pt at = to_mm(Units{a_.last.x + a_.offset.x, a_.last.y + a_.offset.y});
  const double y = std::fmax(std::fmax(at.y - o.params.applique.frame_out_mm, -design_.hoop.height / 2.0 + 2.0), -reach_mm);
  const Units target = to_units(Pt{at.x, y});
  a_.push(target.x - a_.offset.x, target.y - a_.offset.y, pattern::Cmd::Jump, meta_object(index), StitchKind::Travel);
}

void Run::sew_item(const copies::Item& item) {
  const auto* piece = std::get_if<copies::Piece>(&item);
  const std::size_t index = piece ? piece->object : std::get<copies::Object>(item).index;
  const EmbObject& o = design_.objects[index];
  if (!piece && !o.cached_blocks) return;
  const std::uint32_t object = meta_object(index);

  const Units shift = piece ? Units{piece->shift.first, piece->shift.second} : Units{};
  a_.set_offset(shift);
  if (piece && piece->stop) {
    a_.finish_thread(tie_off_, sewing_.ties, last_object_);
    frame_out(index);
    a_.pending_stop = a_.stitches.size();
    stop_note(*piece->stop);
    a_.raw(pattern::Cmd::Stop, object, StitchKind::Tie);
  }
  const std::optional<Pt> needle = a_.stitches.empty() ? std::nullopt : std::optional<Pt>(to_mm(a_.last));
  std::vector<Block> blocks = piece ? piece->blocks : orient(*o.cached_blocks, o, needle);
  std::erase_if(blocks, [&](const Block& b) { return !within_reach(b, shift); });
  const bool own_stops = !piece || piece->whole;
  hide(index);
  inner_.reset();
  inner_made_ = false;

  Entry e;
  e.index = index;
  e.object = &o;
  e.plain = piece == nullptr;
  e.branching = branch_on_ && branch_from_ && thread_of(design_.objects[*branch_from_]) == thread_of(o);
  e.previous_object = branch_from_;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    e.k = k;
    e.block = &blocks[k];
    e.previous = k > 0 ? &blocks[k - 1] : nullptr;
    e.later = std::span(blocks).subspan(k);
    e.all = blocks;
    sew_block(e, o, own_stops);
  }

  // End of the object.
  const bool had_block = !blocks.empty();
  prev_rule_ = o.seq.trim;
  if (o.seq.stop_after && own_stops && had_block) {
    a_.finish_thread(tie_off_, sewing_.ties, object);
    const std::size_t at = a_.stitches.size();
    stop_note(o.name + ": " + (o.stop_note ? *o.stop_note : std::string("stop after this object")));
    a_.raw(pattern::Cmd::Stop, object, StitchKind::Tie);
    if (o.stop_note) a_.pending_stop = at;
  }
  branch_on_ = o.seq.branch && !o.seq.stop_after && had_block && !piece;
  branch_from_ = index;
  force_trim_ = o.seq.trim == Trim::Always || (!had_block && force_trim_);
}

void Run::sew_block(Entry& e, const EmbObject& o, bool own_stops) {
  const Block& b = *e.block;
  const std::size_t index = e.index;
  const std::uint32_t object = meta_object(index);
  e.rule = e.k == 0 ? prev_rule_ : o.seq.trim;
  e.forced = (e.k == 0 ? std::exchange(force_trim_, false) : false) || b.trim_before;

  // Thread change.
  const std::size_t t = b.thread ? b.thread->value : thread_of(o);
  if (!thread_ || t != *thread_) {
    if (thread_) {
      if (a_.open) {
        if (sewing_.ties) a_.tie(to_mm(a_.last), a_.prev, tie_off_, last_object_);
        a_.raw(pattern::Cmd::Trim, last_object_, StitchKind::Tie);
        a_.open = false;
      }
      if (a_.pending_stop && *a_.pending_stop + 1 == a_.stitches.size() && a_.stitches.back().cmd == pattern::Cmd::Stop) {
        // The colour change takes the stop's place; its note now names the change.
        a_.stitches.pop_back();
        a_.metas.pop_back();
      }
      a_.pending_stop.reset();
      a_.raw(pattern::Cmd::ColorChange, object, StitchKind::Tie);
    }
    const design::Thread th = design_.thread(ThreadIndex{t});
    colours_.push_back({th.rgb, th.name});
    threads_.push_back(t);
    thread_ = t;
  }

  // The block's own stop.
  if (b.stop && own_stops) {
    if (a_.open) {
      if (sewing_.ties) a_.tie(to_mm(a_.last), a_.prev, tie_off_, last_object_);
      a_.raw(pattern::Cmd::Trim, last_object_, StitchKind::Tie);
      a_.open = false;
    }
    frame_out(index);
    stop_note(o.name + ": " + *b.stop);
    a_.raw(pattern::Cmd::Stop, object, b.kind);
  }

  // Entry point; a rev satin starting in crowded stitching starts a little way in.
  Pt p = b.points.front();
  if (rev_satin_block(o, b) && b.points.size() >= 2) {
    const Units abs = to_units(p);
    const std::size_t crowd = a_.crowd_at(abs.x + a_.offset.x, abs.y + a_.offset.y, 25.0, 4);
    if (crowd >= 4 && Pt::dist(b.points[0], b.points[1]) > 0.6) p = p + 0.3 * unit_towards(b.points[0], b.points[1]);
  }

  if (a_.open) {
    connect_open(e, p);
  } else {
    const Units pu = to_units(p);
    const double dx = static_cast<double>(pu.x) - a_.last.x, dy = static_cast<double>(pu.y) - a_.last.y;
    const double d = std::hypot(dx, dy);
    if (d > 0.5 || a_.stitches.empty()) {
      const int n = static_cast<int>(std::max(1.0, std::ceil(d / a_.max_step)));
      const Units from = a_.last;
      for (int i = 1; i <= n; ++i) {
        a_.last = {static_cast<std::int32_t>(std::round(from.x + i * dx / n)),
                   static_cast<std::int32_t>(std::round(from.y + i * dy / n))};
        a_.raw(pattern::Cmd::Jump, object, StitchKind::Travel);
      }
    }
    a_.last = pu;
    a_.raw(pattern::Cmd::Stitch, object, b.kind);
    a_.open = true;
    if (sewing_.ties) tie_in(p, b, o, index);
  }

  const std::vector<Pt> sewn = block_points(b, o);
  for (const Pt s : sewn) a_.push(to_units(s), pattern::Cmd::Stitch, object, b.kind);

  if (b.points.size() > 1) {
    const Pt end = sewn.empty() ? p : sewn.back();
    a_.prev.reset();
    for (auto it = sewn.rbegin(); it != sewn.rend(); ++it) {
      if (Pt::dist(*it, end) > 0.3) {
        a_.prev = *it;
        break;
      }
    }
  }
  tie_off_ = o.seq.tie_off;
  last_object_ = object;
  if (b.kind == StitchKind::Top) e.kind1_sewn = true;
}

void Run::tie_in(Pt p, const Block& b, const EmbObject& o, std::size_t index) {
  const auto q = std::find_if(b.points.begin(), b.points.end(), [&](Pt x) { return Pt::dist(x, p) > 0.3; });
  if (q == b.points.end()) return;
  const std::uint32_t object = meta_object(index);
  if (rev_object(o) && Pt::dist(*q, p) >= 1.2) {
    const Pt m = p + (*q - p) / 2.0;
    a_.push(to_units(m), pattern::Cmd::Stitch, object, StitchKind::Tie);
    a_.tie(m, *q, o.seq.tie_in, object);
  } else {
    a_.tie(p, *q, o.seq.tie_in, object);
  }
}

std::vector<Pt> Run::block_points(const Block& b, const EmbObject& o) {
  const auto& pts = b.points;
  if (!rev_object(o)) return {pts.begin() + 1, pts.end()};
  const double min_len = o.params.min_len;
  const Pt needle = to_mm(a_.last);
  std::vector<Pt> kept;
  Pt ref = needle;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    if (Pt::dist(pts[i], ref) >= min_len) {
      kept.push_back(pts[i]);
      ref = pts[i];
    }
  }
  if (pts.size() >= 2) {
    const Pt last = pts.back();
    if (kept.empty()) {
      if (!(Pt::dist(last, needle) < min_len)) kept.push_back(last);
    } else if (!(kept.back() == last)) {
      while (!kept.empty() && Pt::dist(kept.back(), last) < min_len) kept.pop_back();
      kept.push_back(last);
    }
  }
  if (!rev_satin_block(o, b)) return kept;

  // Points where earlier stitching is crowded move a little back along the stitch.
  const auto crowded = [&](Pt s) {
    const Units u = to_units(s);
    return a_.crowd_at(u.x + a_.offset.x, u.y + a_.offset.y, 25.0, 4) >= 4;
  };
  std::vector<Pt> out;
  out.reserve(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const Pt s = kept[i];
    const Pt r = i == 0 ? needle : kept[i - 1];
    const Pt o_last = out.empty() ? r : out.back();
    Pt chosen = s;
    if (crowded(s) && Pt::dist(r, s) > 0.6) {
      const auto fits = [&](Pt c) {
        return Pt::dist(c, o_last) >= min_len && (i + 1 >= kept.size() || Pt::dist(c, kept[i + 1]) >= min_len) &&
               !crowded(c);
      };
      const Pt towards = unit_towards(s, r);
      if (const Pt c1 = s + 0.15 * towards; fits(c1)) {
        chosen = c1;
      } else if (const Pt c2 = s + 0.3 * towards; fits(c2)) {
        chosen = c2;
      }
    }
    out.push_back(chosen);
  }
  return out;
}

// ---- travel ----

GrownRings* Run::hide(std::size_t index) {
  Regions& r = regions_[index];
  if (!r.hide_made) {
    r.hide_made = true;
    const EmbObject& o = design_.objects[index];
    if (has_outline(o)) r.hide.emplace(o.rings(), 0.3);
  }
  return r.hide ? &*r.hide : nullptr;
}

const branch::Cover& Run::own(std::size_t index) {
  Regions& r = regions_[index];
  if (!r.own) r.own = branch::Cover{design_.objects[index].rings(), {}};
  return *r.own;
}

const geom::Rings& Run::wide(std::size_t index) {
  Regions& r = regions_[index];
  if (!r.wide) r.wide = polyops::offset_joined(satin_ground(design_.objects[index]), 0.5, polyops::Join::round());
  return *r.wide;
}

}  // namespace

// Outlines carry many more points than their shape needs at the 0.01 mm curves are
// flattened to: in a traced line engraving half of them lie within 0.01 mm of the line
// through the points around them. Every question of hidden travel unites, grows and
// shrinks these rings at a cost that grows with their points, while the router itself
// looks no finer than a quarter of a millimetre. Thinned to the flattening's own
// tolerance they hide the same travel for far less. A ring with a point that is not
// finite is left as it is, for the router's own handling of such rings.
std::optional<geom::Rings> hiding_area(const EmbObject& object) {
  auto rings = design::area_rings(object);
  if (!rings) return rings;
  for (geom::Ring& r : *rings) {
    if (std::all_of(r.begin(), r.end(), [](Pt q) { return std::isfinite(q.x) && std::isfinite(q.y); }))
      r = geom::simplify_ring(r, hiding_tolerance_mm);
  }
  return rings;
}

namespace {

const geom::Rings& Run::area(std::size_t index) {
  if (!area_done_[index]) {
    area_done_[index] = true;
    area_[index] = hiding_area(design_.objects[index]);
    if (area_[index]) {
      for (const geom::Ring& r : *area_[index])
        for (const Pt q : r) area_box_[index].include(q);
    }
  }
  static const geom::Rings none;
  return area_[index] ? *area_[index] : none;
}

const geom::BBox& Run::area_box(std::size_t index) {
  (void)area(index);
  return area_box_[index];
}

const std::vector<AreaPiece>& Run::area_pieces(std::size_t index) {
  Regions& r = regions_[index];
  if (!r.pieces) {
    const geom::Rings& rings = area(index);
    std::vector<geom::BBox> boxes(rings.size());
    for (std::size_t i = 0; i < rings.size(); ++i)
      for (const Pt q : rings[i]) boxes[i].include(q);
    // Rings joined while their boxes meet, found by a sweep along x.
    std::vector<std::size_t> parent(rings.size()), by_x;
    for (std::size_t i = 0; i < rings.size(); ++i) {
      parent[i] = i;
      if (!boxes[i].is_empty()) by_x.push_back(i);
    }
    const auto root = [&](std::size_t i) {
      while (parent[i] != i) i = parent[i] = parent[parent[i]];
      return i;
    };
    std::sort(by_x.begin(), by_x.end(), [&](std::size_t a, std::size_t b) {
      return boxes[a].min.x < boxes[b].min.x || (boxes[a].min.x == boxes[b].min.x && a < b);
    });
    std::vector<std::size_t> open;
    for (const std::size_t i : by_x) {
      std::erase_if(open, [&](std::size_t j) { return boxes[j].max.x < boxes[i].min.x; });
      for (const std::size_t j : open) {
        if (boxes[j].max.y < boxes[i].min.y || boxes[i].max.y < boxes[j].min.y) continue;
        parent[root(i)] = root(j);
      }
      open.push_back(i);
    }
    std::vector<AreaPiece> pieces;
    std::vector<std::size_t> slot(rings.size(), rings.size());
    for (const std::size_t i : std::views::iota(std::size_t{0}, rings.size())) {
      if (boxes[i].is_empty()) continue;
      std::size_t& at = slot[root(i)];
      if (at == rings.size()) {
        at = pieces.size();
        pieces.emplace_back();
      }
      pieces[at].rings.push_back(rings[i]);
      pieces[at].box.merge(boxes[i]);
    }
    r.pieces = std::move(pieces);
  }
  return *r.pieces;
}

bool Run::area_near(std::size_t index, const geom::BBox& window) {
  const geom::BBox b = branch::reach_box(area_box(index));
  return b.min.x <= window.max.x && window.min.x <= b.max.x && b.min.y <= window.max.y && window.min.y <= b.max.y;
}

std::vector<branch::Shape> Run::earlier_surfaces(std::size_t limit, Pt from, Pt to,
                                                 std::span<const branch::Shape> start) {
  const std::size_t current = thread_.value_or(0);
  const double lightness = color::cielab(design_.thread(ThreadIndex{current}).rgb).l;
  for (const std::size_t end = std::min(limit, design_.objects.size()); filed_ < end; ++filed_) {
    if (surface(design_.objects[filed_])) surfaces_.add(filed_, area_box(filed_));
  }
  // Reachability keeps only shapes whose box meets this window, so the others need not
  // be gathered at all: the same window, the same closed box test.
  const Pt path[] = {from, to};
  const geom::BBox window = branch::reach_window(path);
  const auto matches = [&](std::size_t i) {
    const EmbObject& o = design_.objects[i];
    return thread_of(o) == current || color::cielab(design_.thread(o.color).rgb).l <= lightness + 10.0;
  };
  const std::vector<std::size_t> candidates = joined_to_ends(limit, window, from, to, start, matches);
  std::vector<branch::Shape> shapes;
  for (const std::size_t i : candidates) {
    // An area in pieces, such as a line of letters, offers only its pieces near the
    // move: the far ones could join the region only through the near ones, and
    // reachability keeps nothing outside the window.
    const std::vector<AreaPiece>& pieces = area_pieces(i);
    if (pieces.size() <= 1) {
      shapes.push_back(area(i));
      continue;
    }
    for (const AreaPiece& piece : pieces) {
      const geom::BBox b = branch::reach_box(piece.box);
      if (b.min.x <= window.max.x && window.min.x <= b.max.x && b.min.y <= window.max.y && window.min.y <= b.max.y)
        shapes.push_back(piece.rings);
    }
  }
  return branch::reachable(std::move(shapes), path, start);
}

template <class Matches>
std::vector<std::size_t> Run::joined_to_ends(std::size_t limit, const geom::BBox& window, Pt from, Pt to,
                                             std::span<const branch::Shape> start, Matches&& matches) {
  if (mark_.size() < design_.objects.size()) mark_.resize(design_.objects.size(), 0);
  if (mark_stamp_ >= std::numeric_limits<std::uint32_t>::max() - 2) {
    std::fill(mark_.begin(), mark_.end(), 0);
    mark_stamp_ = 0;
  }
  // Each call marks the objects it has looked at with one new value, those it keeps
  // with the next.
  const std::uint32_t seen = mark_stamp_ + 1;
  const std::uint32_t kept_mark = mark_stamp_ + 2;
  mark_stamp_ += 2;
  const auto meet = [](const geom::BBox& a, const geom::BBox& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
  };
  // Reachability keeps only shapes whose grown box meets the window, of a surface that
  // may hide this thread's travel, joined to the ends or to the start shapes by chains
  // of touching shapes; a shape touches an end, a start shape or another shape only
  // where their grown boxes meet. So the filed surfaces whose grown boxes chain so from
  // the ends are all it can keep, and they are found through the index without looking
  // at the rest of the window, which on a long move spans most of the design.
  std::vector<std::size_t> open, kept;
  const auto offer = [&](const std::vector<std::size_t>& found) {
    for (const std::size_t j : found) {
      if (mark_[j] == seen || mark_[j] == kept_mark) continue;
      mark_[j] = seen;
      if (!meet(branch::reach_box(area_box(j)), window) || !matches(j)) continue;
      mark_[j] = kept_mark;
      open.push_back(j);
      kept.push_back(j);
    }
  };
  offer(surfaces_.near(limit, from, from));
  offer(surfaces_.near(limit, to, to));
  for (const branch::Shape& s : start) {
    geom::BBox b;
    for (const geom::Ring& r : s)
      for (const Pt q : r) b.include(q);
    if (b.is_empty()) continue;
    const geom::BBox g = branch::reach_box(b);
    offer(surfaces_.near(limit, g.min, g.max));
  }
  while (!open.empty()) {
    const std::size_t k = open.back();
    open.pop_back();
    const geom::BBox b = branch::reach_box(area_box(k));
    offer(surfaces_.near(limit, b.min, b.max));
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

branch::InnerTravel* Run::inner(const Entry& e) {
  if (!inner_made_) {
    inner_made_ = true;
    std::vector<std::optional<geom::Ring>> regions;
    regions.reserve(e.all.size());
    bool any = false;
    for (const Block& b : e.all) {
      regions.push_back(b.region);
      any = any || b.region.has_value();
    }
    const EmbObject& o = *e.object;
    if (any && has_outline(o)) {
      const geom::Rings area = o.params.overlap > 0.0
                                   ? polyops::offset_joined(o.rings(), o.params.overlap, polyops::Join::round())
                                   : o.rings();
      inner_.emplace(area, std::move(regions));
      if (!inner_->usable()) inner_.reset();
    }
    if (inner_ && sewing_.hidden_travel && o.seq.travel == design::params::Travel::Auto) {
      // The travels `connect_open` will search for, from where each block before left
      // the needle, answered ahead over the cores; one it does not ask costs only time.
      const double gap = std::fmax(std::fmin(sewing_.trim_len, sewing_.sew_gap), 0.0) * 10.0;
      std::vector<branch::InnerTravel::Ask> asks;
      for (std::size_t k = 1; k < e.all.size(); ++k) {
        const Block& b = e.all[k];
        const Block& before = e.all[k - 1];
        if (b.trim_before || !low_kind(b.kind) || b.points.empty() || before.points.empty()) continue;
        const Pt needle = to_mm(to_units(before.points.back()));
        const Pt p = b.points.front();
        const Units pu = to_units(p), nu = to_units(needle);
        const double d = std::hypot(static_cast<double>(pu.x) - nu.x, static_cast<double>(pu.y) - nu.y);
        if (d < 0.5) continue;
        if (!b.route && d <= gap) continue;
        asks.push_back({k, needle, p, b.route ? &*b.route : nullptr, b.kind == StitchKind::Underlay});
      }
      inner_->foresee(asks, search_limits_mm, shown_limit_mm);
    }
  }
  return inner_ ? &*inner_ : nullptr;
}

void Run::straight_run(Pt from, Pt to, std::uint32_t object) {
  const int n = static_cast<int>(std::max(1.0, std::ceil(std::min(Pt::dist(from, to), 1e6) / 2.0)));
  for (int i = 1; i <= n; ++i) a_.push(to_units(from + (to - from) * (static_cast<double>(i) / n)), pattern::Cmd::Stitch, object, StitchKind::Travel);
}

void Run::connect_open(const Entry& e, Pt p) {
  const EmbObject& o = *e.object;
  const Block& b = *e.block;
  const std::uint32_t object = meta_object(e.index);
  const Units pu = to_units(p);
  const double d = std::hypot(static_cast<double>(pu.x) - a_.last.x, static_cast<double>(pu.y) - a_.last.y);
  if (d < 0.5) return;
  const Pt needle = to_mm(a_.last);
  const double spacing = min_spacing(o);
  const bool hidden = sewing_.hidden_travel;
  const bool autotravel = o.seq.travel == design::params::Travel::Auto;
  const double trim_units = sewing_.trim_len * 10.0;
  const double gap = std::fmax(std::fmin(sewing_.trim_len, sewing_.sew_gap), 0.0) * 10.0;
  const bool outline = has_outline(o);
  const auto travel_route = [&](const std::vector<Pt>& route) { a_.travel_along(route, object, spacing); };
  // Travel under the object's own later blocks, kept inside its rims: what a connected
  // fill tries before it trims inside itself. Searched at most once per entry; a call
  // takes the way found when it shows at most `limit`.
  bool inner_tried = false;
  std::optional<branch::InnerRoutes::Found> inner_found;  // the first within the limit, else the least shown
  const auto inner_route = [&](double limit = shown_limit_mm) {
    if (!inner_tried) {
      inner_tried = true;
      branch::InnerTravel* routes = nullptr;
      if (e.k > 0 && !e.forced && outline && hidden && autotravel && low_kind(b.kind)) routes = inner(e);
      if (routes != nullptr) {
        const auto offer = [&](std::optional<branch::InnerRoutes::Found> found) {
          if (found && (!inner_found || found->shown < inner_found->shown)) inner_found = std::move(found);
          return inner_found && inner_found->shown <= shown_limit_mm;
        };
        // The search judges what shows cell by cell, counting a block's edge in full, so
        // a way it gives up on can still show less than the limit once pulled straight:
        // before the thread is cut, the search looks further. Last, the hidden ways too
        // narrow for the search's coarse cells.
        bool done = false;
        for (const double most : search_limits_mm) {
          if ((done = offer(routes->route(e.k, needle, p, most)))) break;
        }
        if (!done) offer(routes->route(e.k, needle, p, shown_limit_mm, true));
      }
    }
    if (!inner_found || !(inner_found->shown <= limit)) return false;
    travel_route(inner_found->route);
    return true;
  };

  const auto inner_route_wanted = [&](branch::InnerTravel& routes, const std::vector<Pt>& route) {
    if (!routes.clear(route)) return true;
    const std::optional<double> shown = routes.shown(e.k, route);
    return shown && *shown > shown_limit_mm;
  };
  // A block's own route was found in the region of its fill's sections, which reaches
  // a little past the rims and counts a little more of the rows as cover than they
  // give; where it cuts in or shows more than the limit, a route inside them is
  // preferred.
  const auto own_route = [&] {
    if (branch::InnerTravel* routes = inner(e); routes != nullptr && inner_route_wanted(*routes, *b.route) && inner_route()) return;
    travel_route(*b.route);
  };
  // 1. The block's own route, when the move is short.
  if (e.k > 0 && !e.forced && outline && d <= trim_units && !o.params.blend && hidden && autotravel && e.kind1_sewn &&
      b.kind == StitchKind::Top && b.route) {
    own_route();
    return;
  }
  // 2. A gap short enough to sew across; too short for a rev object's spacing, nothing.
  if (d <= gap && !e.forced) {
    if (d >= spacing * 10.0) a_.push(pu, pattern::Cmd::Stitch, object, StitchKind::Travel);
    return;
  }
  // 3. A straight run under the object's own outline; with block regions to go by, only
  // inside its rims, since the outline grown by 0.3 mm cuts into its holes.
  const auto straight_inside = [&] {
    branch::InnerTravel* routes = e.k > 0 ? inner(e) : nullptr;
    const Pt line[] = {needle, p};
    if (routes != nullptr) return routes->clear(line);
    GrownRings* outline_grown = hide(e.index);
    return outline_grown != nullptr && outline_grown->covers(needle, p);
  };
  if (hidden && !e.forced && autotravel && !e.kind1_sewn && low_kind(b.kind) && straight_inside()) {
    straight_run(needle, p, object);
    return;
  }
  // 4. Branching from the previous object into this one and those that follow it.
  if (!e.forced && e.branching && e.k == 0) {
    // Shapes reachability would drop for their box are not gathered, so that a long run
    // of later objects is not copied for every entry.
    const Pt path[] = {needle, p};
    const geom::BBox window = branch::reach_window(path);
    std::vector<std::size_t> gathered;
    if (area_near(e.index, window)) gathered.push_back(e.index);
    if (!o.seq.stop_after) {
      for (std::size_t j = e.index + 1; j < design_.objects.size(); ++j) {
        reads_ = std::max(reads_, j);
        const EmbObject& next = design_.objects[j];
        if (!next.visible) continue;
        if (thread_of(next) != thread_of(o)) break;
        if (surface(next) && area_near(j, window)) gathered.push_back(j);
        if (next.seq.stop_after) break;
      }
    }
    // The answer depends on the shapes gathered, the previous object's and the ends, so
    // a plan sewn again after a change of order settings asks only for what changed.
    const EndsKey key{e.index, e.previous_object.value_or(no_object_index), needle, p};
    const auto found = keep_ ? branching_.find(key) : branching_.end();
    std::optional<branch::Route> route;
    if (found != branching_.end() && found->second.gathered == gathered) {
      route = found->second.route;
    } else {
      std::vector<branch::Shape> shapes;
      shapes.reserve(gathered.size());
      for (const std::size_t j : gathered) shapes.push_back(area(j));
      std::vector<branch::Shape> start;
      if (e.previous_object) {
        if (const auto& rings = area(*e.previous_object); !rings.empty()) start.push_back(rings);
      }
      auto kept = branch::reachable(std::move(shapes), path, start);
      // A needle or entry beyond every kept shape's reach has no route: no union is made.
      if (!ends_beyond(kept, {}, needle, p)) route = branch::route_across(needle, p, kept);
      if (keep_) branching_.insert_or_assign(key, Branched{std::move(gathered), route});
    }
    if (route) {
      a_.travel_along(*route, object, spacing);
      return;
    }
  }
  const bool trims = e.rule != Trim::Never && !e.forced;
  // 5. Into a new object far away: only across earlier objects, or a jump.
  if (e.k == 0 && e.plain && d > trim_units && trims && hidden) {
    if (autotravel && low_kind(b.kind)) {
      const auto way = [&]() -> std::optional<branch::Route> {
        auto shapes = earlier_surfaces(e.index, needle, p, {});
        if (ends_beyond(shapes, {}, needle, p)) return std::nullopt;
        return branch::hidden_route_across(needle, p, shapes, shown_limit_mm);
      };
      const EndsKey key{e.index, thread_.value_or(0), needle, p};
      const auto found = keep_ ? across_.find(key) : across_.end();
      const std::optional<branch::Route> route = found != across_.end() ? found->second : way();
      if (keep_ && found == across_.end()) across_.emplace(key, route);
      if (route) {
        travel_route(*route);
        return;
      }
    }
  } else {
    // 6. A later block far away, inside the object itself.
    const bool far = trims && e.k > 0 && d > trim_units;
    if (far && outline && hidden) {
      if (!autotravel || e.kind1_sewn) {
        if (autotravel && e.kind1_sewn && b.kind == StitchKind::Top && b.route) {
          own_route();
          return;
        }
      } else if (low_kind(b.kind)) {
        // An object with block regions travels inside its rims; the general router's
        // grown region would cut into its holes.
        if (inner(e) != nullptr) {
          if (inner_route()) return;
        } else if (const auto route = branch::route_cached(needle, p, own(e.index))) {
          travel_route(*route);
          return;
        }
      }
    }
    // 7. Through the object's later blocks, and across earlier surfaces. Only what is
    // sewn later hides the travel: rows of this object already sewn, and the surfaces
    // of earlier objects, lie under it and carry it where it shows.
    if (e.k > 0 && outline && e.plain && d > trim_units && trims && hidden && autotravel && e.kind1_sewn &&
        b.kind == StitchKind::Top && b.region && surface(o)) {
      if (inner_route()) return;
      std::vector<branch::Shape> blocks;
      for (const Block& later : e.later) {
        if (later.region) blocks.push_back({*later.region});
      }
      std::vector<branch::Shape> start = blocks;
      if (e.previous && e.previous->region) start.push_back({*e.previous->region});
      // Where the ends are joined inside the rims, the search above has already found
      // what shows least; the grown regions below only add ways across narrow joins
      // and other objects.
      if (inner(e) == nullptr || !inner(e)->connected(needle, p)) {
        const Pt path[] = {needle, p};
        auto covers = branch::reachable(std::move(blocks), path, start);
        auto earlier = earlier_surfaces(e.index + 1, needle, p, start);
        if (!ends_beyond(covers, earlier, needle, p)) {
          const geom::Rings covering = branch::union_all(std::move(covers));
          const branch::Cover cover{covering, branch::union_all(std::move(earlier))};
          const auto route = branch::route_cached(needle, p, cover);
          if (route && branch::shown_length(*route, covering) <= shown_limit_mm) {
            travel_route(*route);
            return;
          }
        }
      }
    }
    // 8. A straight run inside a satin column or line, whose top stitching, still to
    // come, hides it: cutting between the passes of one satin leaves tails on it.
    if (far && (column_satin(o) || satin_line(o)) && hidden && autotravel && !e.kind1_sewn && low_kind(b.kind) &&
        covered(needle, p, wide(e.index))) {
      straight_run(needle, p, object);
      return;
    }
  }
  // A block with no route of its own, close or far, still travels under the object's
  // later blocks when it can: a jump inside one connected fill is a last resort. Where
  // every way inside shows more than the limit, one that shows no more than the trim
  // would is still the better: the trim shows its tie-off and tie-in and leaves two
  // tails on the fill, and a jump left uncut lies loose on it.
  if (inner_route() || inner_route(trim_shown_mm)) return;
  // 9. A jump, trimmed when forced or longer than the trim length.
  if (e.forced || (e.rule != Trim::Never && d > trim_units)) {
    a_.finish_thread(tie_off_, sewing_.ties, last_object_);
    a_.push(pu, pattern::Cmd::Jump, object, StitchKind::Travel);
    a_.raw(pattern::Cmd::Stitch, object, b.kind);
    a_.open = true;
    if (sewing_.ties) tie_in(p, b, o, e.index);
  } else {
    a_.push(pu, pattern::Cmd::Jump, object, StitchKind::Travel);
    a_.raw(pattern::Cmd::Stitch, object, b.kind);
  }
}

// ---- end of the plan ----

void Run::finish() {
  a_.set_offset({});
  a_.finish_thread(tie_off_, sewing_.ties, last_object_);

  // Too-short stitches of rev objects, removed only where a neighbour takes their place.
  auto& st = a_.stitches;
  auto& me = a_.metas;
  const auto rev_min = [&](std::uint32_t object) -> double {
    if (object >= design_.objects.size()) return 0.0;
    const EmbObject& o = design_.objects[object];
    return rev_object(o) ? o.params.min_len : 0.0;
  };
  std::vector<bool> keep(st.size(), true);
  bool removed = false;
  std::size_t j = 0;
  for (std::size_t i = 1; i < st.size(); ++i) {
    const double min_len = rev_min(me[i].object);
    const bool candidate = [&] {
      if (st[i].cmd != pattern::Cmd::Stitch || st[i - 1].cmd != pattern::Cmd::Stitch) return false;
      if (me[i].kind == StitchKind::Tie || me[j].kind == StitchKind::Tie || !(min_len > 0.0)) return false;
      const double dist = std::hypot(static_cast<double>(st[i].x) - st[j].x, static_cast<double>(st[i].y) - st[j].y) / 10.0;
      return dist > 0.0 && dist < min_len - 0.051;
    }();
    if (!candidate) {
      j = i;
    } else if (j > 0 && st[j - 1].cmd == pattern::Cmd::Stitch) {
      keep[j] = false;
      removed = true;
      j = i;
    } else if (i + 1 < st.size() && st[i + 1].cmd == pattern::Cmd::Stitch) {
      keep[i] = false;
      removed = true;
    } else {
      j = i;
    }
  }
  if (removed) {
    std::vector<std::size_t> before(st.size() + 1, 0);
    for (std::size_t i = 0; i < st.size(); ++i) before[i + 1] = before[i] + (keep[i] ? 1 : 0);
    for (pattern::PauseNote& n : notes_) n.index = before[std::min(n.index, st.size())];
    std::size_t w = 0;
    for (std::size_t i = 0; i < st.size(); ++i) {
      if (!keep[i]) continue;
      st[w] = st[i];
      me[w] = me[i];
      ++w;
    }
    st.resize(w);
    me.resize(w);
  }

  // A stop at the very end has nothing left to wait for.
  for (;;) {
    std::size_t i = st.size();
    while (i > 0 && st[i - 1].cmd == pattern::Cmd::Trim) --i;
    if (i == 0 || st[i - 1].cmd != pattern::Cmd::Stop) break;
    st.erase(st.begin() + static_cast<std::ptrdiff_t>(i - 1));
    me.erase(me.begin() + static_cast<std::ptrdiff_t>(i - 1));
    if (!notes_.empty() && notes_.back().index == i - 1) notes_.pop_back();
  }

  if (sewing_.return_to_start && !st.empty() && !(a_.last == Units{})) a_.push(0, 0, pattern::Cmd::Jump, pattern::no_object, StitchKind::Travel);
  a_.raw(pattern::Cmd::End, pattern::no_object, StitchKind::Tie);
}

}  // namespace

Assembly::Assembly(const Design& design, const design::params::Sewing& sewing)
    : run_(std::make_shared<Run>(design, sewing, true)) {}

void Assembly::run(pattern::Pattern& out, std::size_t unchanged, std::size_t reshaped) {
  out = *static_cast<Run*>(run_.get())->plan(unchanged, reshaped);
}

bool Assembly::run(pattern::Pattern& out, std::size_t unchanged, std::size_t reshaped, const Progress& progress) {
  std::optional<pattern::Pattern> made = static_cast<Run*>(run_.get())->plan(unchanged, reshaped, progress);
  if (!made) return false;
  out = std::move(*made);
  return true;
}

void assemble(pattern::Pattern& out, const Design& design, const design::params::Sewing& sewing) {
  // A caller that re-plans into the same pattern lends its lists' room to the new plan.
  Run run(design, sewing);
  run.reuse(std::move(out.stitches), std::move(out.metas));
  out = *run.plan();
}

}  // namespace tavelo::stitch::plan
