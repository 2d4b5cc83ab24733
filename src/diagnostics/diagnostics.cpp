/*
 * Turns a design and its sewn stitch pattern into a sorted list of warnings, some carrying a fix
 * that can be applied to the design. Each run first judges the objects one by one, reusing results
 * from an optional memory for objects that have not changed, and then walks the stitch list for
 * lengths, jumps, cuts, density, hoop fit and threads. The extents gathered in the first stage
 * feed the second, where they are matched to objects by index. Pattern coordinates are in tenths
 * of a millimetre and design coordinates in millimetres, so stitches are converted before the two
 * are compared. Applying a fix changes only the design; the pattern must be made again before a
 * new check can see the effect.
 */
#include "diagnostics/diagnostics.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <span>
#include <unordered_map>
#include <variant>

#include "design/edit/edit.hpp"
#include "design/paths/node_path.hpp"
#include "ops/ops.hpp"
#include "polyops/polyops.hpp"
#include "stitch/plan/survey/survey.hpp"

namespace tavelo::diagnostics {
namespace {

using design::Design;
using design::EmbObject;
using geom::Pt;
using pattern::Cmd;
using pattern::Pattern;

// A number with `decimals` digits after the point, rounded to nearest, halves to even.
std::string num(double v, int decimals) {
  // The longest finite double has 309 digits before the point, so 400 characters leave ample room
  // for the few decimals asked for here. An exact half goes to the even digit: 12.25 with one
  // decimal gives "12.2".
  std::array<char, 400> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  return r.ec == std::errc{} ? std::string(buf.data(), r.ptr) : std::string("0");
}

// Fills each "{}" of `pattern` in turn.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  // Inserted values are not scanned again, so an object whose name contains "{}" cannot take the
  // place of a later value. When the values run out, any further "{}" is copied as it stands.
  std::string out;
  auto it = values.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && it != values.end()) {
      out += *it++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Stitch coordinates are whole tenths of a millimetre: x = 121 becomes 12.1 mm.
Pt mm(const pattern::Stitch& s) { return {s.x / 10.0, s.y / 10.0}; }

// A null `o` leaves the warning's object unset, which is how findings about the whole design are
// made.
Warning make(const EmbObject* o, std::optional<Pt> at, std::optional<Fix> fix, std::string message, Severity s,
             Category c) {
  Warning w;
  if (o) w.object = o->id;
  w.at = at;
  w.fix = fix;
  w.message = std::move(message);
  w.severity = s;
  w.category = c;
  return w;
}

// Even-odd rule; an outline of fewer than 3 points holds nothing.
bool inside(Pt p, std::span<const Pt> outline) {
  if (outline.size() < 3) return false;
  bool in = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const Pt a = outline[i], b = outline[j];
    // Each edge that a ray from p towards larger x crosses flips the result. The first test takes
    // one end as above and the other as not above, so a corner shared by two edges is not counted
    // twice, and a horizontal edge is skipped before the division by b.y - a.y could be by zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Two objects without a group do not count as grouped together; both must have one.
bool same_group(const EmbObject& a, const EmbObject& b) { return a.group && b.group && *a.group == *b.group; }

// Reports at most one finding. A size problem named by the stitch font comes first, then the
// font's own lower limit decides whether the general 5 mm advice applies; without font facts only
// the 5 mm rule is left.
void lettering_check(const EmbObject& o, const design::Text& text, std::optional<Pt> place, const FontFacts& fonts,
                     std::vector<Warning>& out) {
  if (o.manual) return;
  const design::Lettering& l = text.lettering();
  const double height = l.height;
  const std::string tip = fill("{} is {} mm tall. Under 5 mm, use a simple sans font and satin; under 4 mm detail fills in.",
                               {o.name, num(height, 1)});
  std::optional<StitchFontFacts> facts;
  constexpr std::string_view prefix = "stitched:";
  // The lookup gets the name without its "stitched:" prefix. `fonts` may be an empty function, in
  // which case stitch fonts are judged like any other font.
  if (l.font && l.font->starts_with(prefix) && fonts) facts = fonts(std::string_view(*l.font).substr(prefix.size()), height);
  if (facts && facts->size_problem) {
    out.push_back(make(&o, place, std::nullopt, fill("{} is {} mm tall. {}", {o.name, num(height, 1), *facts->size_problem}),
                       Severity::Warn, Category::Shape));
    return;
  }
  if (facts) {
    // A limit above zero means the font is drawn for small sizes, and the general tip is withheld.
    // The stated minimum wins; without one, a font that is not vector counts as good down to 80 %
    // of its design height, so 5 mm gives 4 mm. A vector font without a minimum gives 0 and keeps
    // the tip.
    const double safe = facts->min_height_mm ? *facts->min_height_mm : (!facts->vector ? 0.8 * facts->design_height : 0.0);
    if (height < 5.0 && !(safe > 0.0)) out.push_back(make(&o, place, std::nullopt, tip, Severity::Warn, Category::Shape));
    return;
  }
  if (height < 5.0) out.push_back(make(&o, place, std::nullopt, tip, Severity::Warn, Category::Shape));
}

// Needs a closed path and `o.params.merrow` to be set, since it is dereferenced without a test;
// own_checks makes sure of both.
void merrow_checks(const Design& d, const EmbObject& o, const design::Path& path, std::optional<Pt> place,
                   const Pattern& pattern, std::vector<Warning>& out) {
  const double width = o.params.width;
  const double overhang = o.params.merrow->overhang;
  // The 5 % slack keeps a bend that is almost wide enough quiet: at 4 mm width only radii under
  // 3.8 mm are reported. A radius under 0.05 mm would print as "0.0", so it is called a sharp
  // corner instead.
  if (const auto bend = design::edit::tightest_bend(path.nodes, true); bend && bend->radius < 0.95 * width) {
    const std::string what = bend->radius < 0.05 ? std::string("a sharp corner") : fill("a {} mm bend", {num(bend->radius, 1)});
    out.push_back(make(&o, bend->p, Fix{FixKind::RoundCorners, o.id, width},
                       fill("{} has {} here, tighter than its {} mm faux merrow is wide, so the border will bunch there. "
                            "Round its corners to {} mm.",
                            {o.name, what, num(width, 1), num(width, 1)}),
                       Severity::Warn, Category::Shape));
  }
  if (width < 3.0)
    out.push_back(make(&o, place, std::nullopt,
                       fill("{} is a {} mm faux merrow; under {} mm it reads as a plain satin.", {o.name, num(width, 1), "3"}),
                       Severity::Warn, Category::Shape));

  const std::vector<Pt> outline = design::paths::flatten(path.nodes, true);
  if (outline.size() < 3) return;
  // The zone to keep clear, measured inwards from the outline: the width less the overhang, plus 4
  // mm. A 4 mm border with 1 mm of overhang gives 7 mm.
  const double limit = width - overhang + 4.0;
  // `metas[i]` describes `stitches[i]`; taking the shorter length keeps both lookups in range.
  const std::size_t n = std::min(pattern.stitches.size(), pattern.metas.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto& s = pattern.stitches[i];
    const auto& m = pattern.metas[i];
    if (s.cmd != Cmd::Stitch || m.kind == pattern::kind_travel || m.kind == pattern::kind_command) continue;
    if (m.object >= d.objects.size()) continue;
    const EmbObject& other = d.objects[m.object];
    // Artwork grouped with the border is meant to be near it and is not reported.
    if (!other.visible || other.id == o.id || same_group(other, o)) continue;
    const Pt p = mm(s);
    // Both tests are needed: the distance alone would also catch stitches just outside the
    // outline, and the inside test alone would catch artwork well clear in the middle.
    if (!inside(p, outline) || !(geom::dist_to_polyline(p, outline, true) < limit)) continue;
    const auto named = std::find_if(d.objects.begin(), d.objects.end(), [&](const EmbObject& e) { return e.id == other.id; });
    const std::string who = named == d.objects.end() ? std::string("Artwork") : named->name;
    // The warning belongs to the artwork that comes too near, not to the border.
    out.push_back(make(&other, p, std::nullopt,
                       fill("{} comes within {} mm of {}'s faux-merrow edge; keep artwork at least {} mm clear of it.",
                            {who, "4", o.name, "4"}),
                       Severity::Warn, Category::Shape));
    // One warning per border is enough; without this return every further stitch in the zone would
    // add another.
    return;
  }
}

// An empty box has no usable centre, so the warning gets no position. Writing the comparison
// negated also turns away NaN coordinates.
std::optional<Pt> place_in(const geom::BBox& b) {
  if (!(b.min.x <= b.max.x)) return std::nullopt;
  return b.center();
}

// Lettering in a stitch font: its letters bring their own stitches and settings, so the
// object's spacing and stitch lengths do not reach them.
bool stitch_font_lettering(const EmbObject& o) {
  const auto* text = std::get_if<design::Text>(&o.shape);
  return text != nullptr && design::font_reference(text->lettering().font).kind == design::FontRef::Kind::Stitched;
}

// Whether raising the object's shortest stitch to `value` changes what it sews: not when
// it is there already, nor for stitch-font lettering (unless the object keeps an older
// record's rules, which drop short stitches from every block). Offering it there would
// say "Fixed" and change nothing.
bool shortest_stitch_fixes(const EmbObject& o, double value) {
  return o.params.min_len < value && (o.params.rev != 0 || !stitch_font_lettering(o));
}

// Whether an object's own findings read more than the object: a faux merrow's border
// looks at the stitches of every other object, and lettering asks the font cache, which
// may learn of a font between two runs.
bool reads_beyond_itself(const EmbObject& o) {
  // Every Text counts, whatever its font. The path condition below must cover each case in which
  // own_checks calls merrow_checks; if that call is widened and this is not, stale border findings
  // would be served from memory.
  if (std::holds_alternative<design::Text>(o.shape)) return true;
  const auto* path = std::get_if<design::Path>(&o.shape);
  return path && path->closed && o.style == design::params::Style::Satin && o.params.merrow;
}

// The findings about one visible object's own shape and settings, `box` its extent.
void own_checks(const Design& d, const EmbObject& o, const geom::BBox& box, const Pattern& pattern,
                const FontFacts& fonts, std::vector<Warning>& out) {
  const std::optional<Pt> place = place_in(box);
  if (o.cached_too_large)
    out.push_back(make(&o, place, std::nullopt, fill(too_large_sentence, {o.name}), Severity::Warn, Category::Shape));
  if (const auto* path = std::get_if<design::Path>(&o.shape)) {
    if (path->nodes.size() < 2)
      out.push_back(make(&o, place, std::nullopt, fill("{} needs at least two points.", {o.name}), Severity::Error,
                         Category::Shape));
    if (o.style == design::params::Style::Satin) {
      const double width = o.params.width;
      if (width < 0.8)
        out.push_back(make(&o, place, std::nullopt,
                           fill("{} is a {} mm satin; under 0.8 mm a run stitch looks cleaner.", {o.name, num(width, 1)}),
                           Severity::Warn, Category::Shape));
      // Both limits have to be exceeded: a 9 mm satin whose longest stitch is set to 7 mm is not
      // reported. The fix sets that same limit to 7 mm, which ends the warning without changing
      // the width.
      if (width > 8.0 && o.params.max_len > 8.0)
        out.push_back(make(&o, place, Fix{FixKind::MaxLen, o.id, 7.0},
                           fill("{} has satin stitches up to {} mm, which can snag.", {o.name, num(width, 1)}),
                           Severity::Warn, Category::StitchLength));
      if (o.params.merrow && path->closed) merrow_checks(d, o, *path, place, pattern, out);
    }
  } else if (const auto* area = std::get_if<design::Area>(&o.shape)) {
    // One ring of three or more nodes is enough to go on to the area test; smaller rings beside it
    // are no error.
    const bool any = std::any_of(area->rings.begin(), area->rings.end(), [](const auto& r) { return r.size() >= 3; });
    if (!any) {
      out.push_back(make(&o, place, std::nullopt, fill("{} has no area to fill.", {o.name}), Severity::Error,
                         Category::Shape));
    } else {
      geom::Rings rings;
      // The area is taken from the object's paths as points, not from the raw nodes, so curved
      // edges count with their curve.
      for (auto& [pts, closed] : o.paths()) rings.push_back(pts);
      const double a = polyops::area(rings);
      if (a < 1.0)
        out.push_back(make(&o, place, std::nullopt,
                           fill("{} is only {} mm² and may not sew cleanly.", {o.name, num(a, 1)}), Severity::Warn,
                           Category::Shape));
    }
  } else if (const auto* text = std::get_if<design::Text>(&o.shape)) {
    lettering_check(o, *text, place, fonts, out);
  }
}

// What the checks read of each object, in design order: its extent and its own
// findings, taken from `memory` for an object as it was at the last run there.
struct ObjectFacts {
  // One box per object, hidden ones included, so that `boxes[i]` belongs to `objects[i]`; the
  // stitch checks rely on this.
  std::vector<geom::BBox> boxes;
  std::vector<Warning> own;  // every object's own findings, in object order
};

// Builds the new memory in `kept` beside the old one, because `was` points into the old map while
// the loop runs. A null `memory` means that everything is worked out afresh.
ObjectFacts object_facts(const Design& d, const Pattern& pattern, const FontFacts& fonts, CheckMemory* memory) {
  ObjectFacts out;
  out.boxes.reserve(d.objects.size());
  CheckMemory::Objects kept;
  if (memory) kept.reserve(d.objects.size());
  for (const EmbObject& o : d.objects) {
    const CheckMemory::Kept* was = nullptr;
    if (memory) {
      const auto it = memory->objects.find(o.id);
      // The id alone is not enough: the stored copy must equal the object as it is now, so an edit
      // needs no separate notice to the memory.
      if (it != memory->objects.end() && it->second.object == o) was = &it->second;
    }
    // The extent is reused even for objects whose findings are not, since it depends on the object
    // alone.
    const geom::BBox box = was ? was->box : design::object_bbox(o);
    out.boxes.push_back(box);
    // Marks where this object's findings start in the shared list, so that only its own slice is
    // copied into the memory below.
    const std::size_t first = out.own.size();
    if (was && !reads_beyond_itself(o)) {
      out.own.insert(out.own.end(), was->own.begin(), was->own.end());
    } else if (o.visible) {
      own_checks(d, o, box, pattern, fonts, out.own);
    }
    // An id met twice is judged afresh each time: the first object with it is kept.
    if (memory && !kept.contains(o.id)) {
      CheckMemory::Kept next{o, box, {}};
      // For objects that read beyond themselves the list stays empty in memory; the next run takes
      // their box from there but judges them again.
      if (!reads_beyond_itself(o)) next.own.assign(out.own.begin() + static_cast<std::ptrdiff_t>(first), out.own.end());
      kept.emplace(o.id, std::move(next));
    }
  }
  // Replacing the whole map also drops the entries of objects that are no longer in the design.
  if (memory) memory->objects = std::move(kept);
  return out;
}

// Design::bbox from the objects' extents, `boxes[i]` that of object i.
geom::BBox design_box(const Design& d, std::span<const geom::BBox> boxes) {
  // Objects with a role are left out here and among array members alike, while hidden objects are
  // not filtered. A design with nothing to measure gives back an empty box.
  geom::BBox box;
  for (std::size_t i = 0; i < d.objects.size(); ++i) {
    if (!d.objects[i].role && !boxes[i].is_empty()) box.merge(boxes[i]);
  }
  if (d.arrays.empty()) return box;
  std::unordered_map<ObjectId, std::size_t> by_id;  // the first object with each id
  by_id.reserve(d.objects.size());
  for (std::size_t i = 0; i < d.objects.size(); ++i) by_id.try_emplace(d.objects[i].id, i);
  for (const auto& a : d.arrays) {
    geom::BBox members;
    for (const auto id : a.members) {
      const auto it = by_id.find(id);
      if (it == by_id.end() || d.objects[it->second].role) continue;
      if (!boxes[it->second].is_empty()) members.merge(boxes[it->second]);
    }
    if (members.is_empty()) continue;
    // Each sewn copy adds the members' common box, shifted by its offset. Offsets are in tenths of
    // a millimetre, so 250 moves the box by 25 mm.
    for (const std::size_t i : a.sewn()) {
      const auto [x, y] = a.offsets[i];
      const Pt shift{x / 10.0, y / 10.0};
      box.merge(geom::BBox{members.min + shift, members.max + shift});
    }
  }
  return box;
}

// Length of a move in millimetres. The subtraction is done in double, so coordinates far apart
// cannot overflow.
double move_len(const pattern::Stitch& a, const pattern::Stitch& b) {
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y) / 10.0;
}

// A stretch of jumps with no cut in it, recorded at the stitch that ends it. `object` is an index
// into the design's objects, or a value out of their range when the stitch belongs to none.
struct JumpRun {
  Pt at;
  double run_len;
  std::size_t jumps;
  std::uint32_t object;
};

// Expects one box per object, in object order. The order of the numbered steps shows in the
// result, because the later sort keeps it among findings of equal severity.
void stitch_list_checks(const Design& d, const Pattern& pattern, std::span<const geom::BBox> boxes,
                        std::vector<Warning>& out) {
  const auto& st = pattern.stitches;
  const auto& metas = pattern.metas;
  const std::size_t objects = d.objects.size();

  // 1. The stitch pass.
  std::vector<std::size_t> shorts(objects, 0), longs(objects, 0);
  std::vector<JumpRun> runs;
  // True while thread is held by an earlier stitch with no cut since. Jumps before the first
  // stitch, or after a trim, stop or colour change, leave no thread across the fabric and are not
  // reported.
  bool anchored = false;
  std::size_t jumps = 0;
  double run_len = 0.0;
  // The loop starts at 1 because it looks back at the previous entry, so entry 0 is accounted for
  // here. A first jump is counted but has no length, having no start point.
  if (!st.empty()) {
    if (st[0].cmd == Cmd::Stitch) anchored = true;
    if (st[0].cmd == Cmd::Jump) jumps = 1;
  }
  for (std::size_t i = 1; i < st.size(); ++i) {
    switch (st[i].cmd) {
      case Cmd::Stitch: {
        if (i < metas.size()) {
          const auto& m = metas[i];
          if (m.kind != pattern::kind_travel && m.kind != pattern::kind_command && m.object < objects) {
            // Lengths in whole units squared, with no root: under 0.3 mm is under 9, over
            // 12.1 mm over 14,641, each exactly as the lengths in millimetres compare.
            const double dx = static_cast<double>(st[i].x) - st[i - 1].x;
            const double dy = static_cast<double>(st[i].y) - st[i - 1].y;
            const double squared = dx * dx + dy * dy;
            // Zero-length stitches are not counted as short. A move of (2, 2) gives 8 and is
            // short, (3, 0) gives 9 and is not; (121, 0) gives exactly 14,641 and still passes,
            // (122, 0) does not.
            if (squared > 0.0 && squared < 9.0) ++shorts[m.object];
            if (squared > 14'641.0) ++longs[m.object];
          }
        }
        // Must be tested before the counters are reset below. Two jumps of 5 mm each pass with 10
        // mm in all; three jumps of 2 mm are reported for their number, and a single one of 13 mm
        // for its length.
        if (anchored && (run_len > 12.0 || jumps >= 3))
          runs.push_back({mm(st[i]), run_len, jumps, i < metas.size() ? metas[i].object : pattern::no_object});
        anchored = true;
        jumps = 0;
        run_len = 0.0;
        break;
      }
      case Cmd::Jump:
        ++jumps;
        run_len += move_len(st[i - 1], st[i]);
        break;
      case Cmd::Trim:
      case Cmd::Stop:
      case Cmd::ColorChange:
        // The thread is cut or the machine halts here, so whatever jumps came before no longer
        // matter.
        anchored = false;
        jumps = 0;
        run_len = 0.0;
        break;
      case Cmd::End: break;
    }
  }

  // 2. Stitch-length warnings, hidden objects included.
  for (std::size_t i = 0; i < objects; ++i) {
    const EmbObject& o = d.objects[i];
    const Pt centre = boxes[i].center();
    // Up to three short stitches are tolerated, whereas a single overlong one is already an error.
    // The fix is left out when it would change nothing, but the warning stays.
    if (shorts[i] >= 4)
      out.push_back(make(&o, centre,
                         shortest_stitch_fixes(o, 0.4) ? std::optional<Fix>(Fix{FixKind::MinLen, o.id, 0.4})
                                                       : std::nullopt,
                         fill("{} has {} stitches under 0.3 mm; they pile up and can break thread.",
                              {o.name, std::to_string(shorts[i])}),
                         Severity::Warn, Category::StitchLength));
    if (longs[i] >= 1)
      out.push_back(make(&o, centre, Fix{FixKind::MaxLen, o.id, 7.0},
                         fill(longs[i] == 1 ? "{} has {} stitch over 12.1 mm, longer than DST can store."
                                            : "{} has {} stitches over 12.1 mm, longer than DST can store.",
                              {o.name, std::to_string(longs[i])}),
                         Severity::Error, Category::StitchLength));
  }

  // 3. Branching that the plan had to cut.
  {
    // Remembers whether a cut was met since the last counted stitch. Travel stitches and those of
    // no object are passed over without clearing it, so a cut before or after them still counts
    // for the next real stitch.
    bool cut = false;
    std::optional<std::uint32_t> prev;
    Pt prev_at;
    for (std::size_t i = 0; i < st.size(); ++i) {
      const Cmd c = st[i].cmd;
      if (c == Cmd::Trim || c == Cmd::Stop || c == Cmd::ColorChange) cut = true;
      if (c != Cmd::Stitch || i >= metas.size()) continue;
      const auto& m = metas[i];
      if (m.object == pattern::no_object || m.kind == pattern::kind_travel) continue;
      const Pt here = mm(st[i]);
      // For example, stitches of object 0, a trim, then stitches of object 1: at the first of
      // these `cut` is true and `prev` is 0, so object 0 is reported if it was set to branch. Both
      // indices are checked because the pattern may name objects the design does not have.
      if (prev && *prev != m.object && cut && *prev < objects && m.object < objects) {
        const EmbObject& a = d.objects[*prev];
        const EmbObject& b = d.objects[m.object];
        if (a.seq.branch) {
          const std::string_view text =
              a.color == b.color
                  ? "{} branches into {}, but no route between them stays inside the shapes, so the thread is cut "
                    "there. Make them touch or overlap."
                  : "{} branches into {}, but they're different threads, so the thread is cut between them.";
          // The marker is put halfway between the last stitch of the one object and the first of
          // the other.
          out.push_back(make(&a, (prev_at + here) * 0.5, std::nullopt, fill(text, {a.name, b.name}), Severity::Warn,
                             Category::Travel));
        }
      }
      cut = false;
      prev = m.object;
      prev_at = here;
    }
  }

  // 4. Jump runs that leave thread on the fabric.
  for (const JumpRun& r : runs) {
    // Without a matching object the sentence speaks of "A jump" and no fix is offered, since a
    // trim has to be set on some object.
    const EmbObject* o = r.object < objects ? &d.objects[r.object] : nullptr;
    const std::string subject = o ? o->name : std::string("A jump");
    std::string text =
        r.jumps <= 2
            ? fill("{} starts after a {} mm jump with no trim; the thread will lie across the fabric.",
                   {subject, num(r.run_len, 0)})
            : fill("{} starts after a {} mm move with no trim. It takes {} jumps, and the Poolin EOX trims after {} "
                   "jumps in a row, so the thread is cut there anyway.",
                   {subject, num(r.run_len, 0), std::to_string(r.jumps), "3"});
    out.push_back(make(o, r.at, o ? std::optional<Fix>(Fix{FixKind::TrimBefore, o->id, 0.0}) : std::nullopt,
                       std::move(text), Severity::Warn, Category::Travel));
  }

  if (!st.empty()) {
    // 5. Density.
    const auto map = stitch::plan::DensityMap::make(pattern, 2.0);
    // Turns a cell's stitch count into stitches per mm². With 2 mm cells the area is 4 mm²: 44
    // stitches give exactly 11 and pass, 45 give 11.25 and make a spot.
    const double area = map.cell * map.cell;
    std::size_t spots = 0;
    double worst = -1.0;
    Pt worst_at;
    for (std::uint32_t r = 0; r < map.rows; ++r)
      for (std::uint32_t c = 0; c < map.cols; ++c) {
        const double density = map.counts[c + static_cast<std::size_t>(map.cols) * r] / area;
        if (!(density > 11.0)) continue;
        ++spots;
        if (density > worst) {
          worst = density;
          // The middle of the cell, hence the added half.
          worst_at = {map.origin.x + (c + 0.5) * map.cell, map.origin.y + (r + 0.5) * map.cell};
        }
      }
    if (spots > 0) {
      // The warning is tied to the visible object whose box centre lies nearest the worst spot,
      // which need not be the one that sewed there. An object with an empty box is taken only
      // while nothing better has been found.
      const EmbObject* nearest = nullptr;
      double best = std::numeric_limits<double>::infinity();
      bool best_empty = true;
      for (std::size_t i = 0; i < objects; ++i) {
        const EmbObject& o = d.objects[i];
        if (!o.visible) continue;
        const geom::BBox& b = boxes[i];
        const bool empty = b.is_empty();
        const double dist = empty ? std::numeric_limits<double>::infinity() : std::hypot(b.center().x - worst_at.x, b.center().y - worst_at.y);
        if (!nearest || (best_empty && !empty) || (!empty && dist < best)) {
          nearest = &o;
          best = dist;
          best_empty = empty;
        }
      }
      std::optional<Fix> fix;
      // Opening the spacing is offered where it opens it: not at the widest spacing already,
      // nor on stitch-font lettering, whose letters keep their own.
      const double opened = nearest ? std::min(nearest->params.spacing * 1.25, 1.0) : 0.0;
      // Spacing grows by a quarter, up to 1.0: 0.4 becomes 0.5 and 0.9 becomes 1.0. At 1.0 or more
      // `opened` is not larger, so the warning comes without a fix.
      if (nearest && nearest->params.spacing < opened && !stitch_font_lettering(*nearest))
        fix = Fix{FixKind::Spacing, nearest->id, opened};
      out.push_back(make(nearest, worst_at, fix,
                         fill(spots == 1 ? "{} spot is denser than {} stitches/mm² (worst {}). Layers stack up there; "
                                           "open the spacing or remove overlaps."
                                         : "{} spots are denser than {} stitches/mm² (worst {}). Layers stack up there; "
                                           "open the spacing or remove overlaps.",
                              {std::to_string(spots), "11", num(worst, 0)}),
                         Severity::Warn, Category::Density));
    }

    // 6. Hoop.
    const design::Hoop& hoop = d.hoop;
    // The centre comes from the design's extents, not from the pattern, because the Centre fix
    // moves the objects by the design's centre too.
    const HoopFit fit = hoop_fit(pattern, hoop, design_box(d, boxes).center());
    if (fit != HoopFit::Inside) {
      // Uses the same test as hoop_fit at the origin. Since the fit is not Inside, at least one
      // stitch fails it, so `outside` points at a real stitch when it is dereferenced below.
      const auto outside = std::find_if(st.begin(), st.end(), [&](const auto& s) {
        return s.cmd == Cmd::Stitch && !hoop.fits_point(mm(s), {0.0, 0.0});
      });
      if (fit == HoopFit::OffCentre) {
        out.push_back(make(nullptr, mm(*outside), Fix{FixKind::Centre, ObjectId{}, 0.0},
                           fill("Part of the design is outside the {} hoop.", {hoop.name}), Severity::Error,
                           Category::Hoop));
      } else {
        const pattern::Bounds e = pattern.bounds();
        // Bounds are in tenths of a millimetre. The lower limit of 0 keeps reversed bounds from
        // printing a negative size; the midpoint divides by 20, for the half and the unit at once.
        const double w = std::max(0.0, (static_cast<double>(e.max_x) - e.min_x) / 10.0);
        const double h = std::max(0.0, (static_cast<double>(e.max_y) - e.min_y) / 10.0);
        const Pt mid{(static_cast<double>(e.min_x) + e.max_x) / 20.0, (static_cast<double>(e.min_y) + e.max_y) / 20.0};
        const std::string_view text = hoop.shape == design::HoopShape::Round
                                          ? "The design is {} × {} mm and doesn't fit inside the round {} hoop, even centred."
                                          : "The design is {} × {} mm, bigger than the {} hoop.";
        out.push_back(make(nullptr, mid, std::nullopt, fill(text, {num(w, 1), num(h, 1), hoop.name}), Severity::Error,
                           Category::Hoop));
      }
    }
  }

  // 7. Colour steps.
  const std::size_t steps = pattern.count(Cmd::ColorChange) + pattern.count(Cmd::Stop) + 1;
  // The count starts at one, since the first colour needs no change: 199 changes and pauses make
  // 200 steps and pass, 200 make 201 and do not.
  if (steps > 200)
    out.push_back(make(nullptr, std::nullopt, std::nullopt,
                       fill("{} colour steps (thread changes plus pauses); the EOX takes at most 200 per design.",
                            {std::to_string(steps)}),
                       Severity::Error, Category::Threads));

  // 8. Threads, and 9. their numbers.
  const std::set<std::size_t> threads(pattern.threads.begin(), pattern.threads.end());
  // The set drops repeats, so a thread used in several steps counts once. It also fixes the order
  // of the names listed below, which follows the thread index.
  if (threads.size() > 15)
    out.push_back(make(nullptr, std::nullopt, std::nullopt,
                       fill("{} different threads, more than the EOX's 15 needles; some will need re-threading.",
                            {std::to_string(threads.size())}),
                       Severity::Warn, Category::Threads));
  std::string names;
  bool any = false;
  for (std::size_t t : threads) {
    const design::Thread thread = d.thread(ThreadIndex{t});
    // Only threads without a code are named, and they share one notice instead of getting one
    // each.
    if (!thread.code.empty()) continue;
    if (any) names += ", ";
    names += thread.name;
    any = true;
  }
  if (any)
    out.push_back(make(nullptr, std::nullopt, std::nullopt,
                       fill("No thread number for {}; worksheets will show the colour only.", {names}), Severity::Info,
                       Category::Threads));
}

}  // namespace

std::string_view label(Category category) {
  switch (category) {
    case Category::Shape: return "Shape";
    case Category::StitchLength: return "Stitch length";
    case Category::Density: return "Density";
    case Category::Travel: return "Travel";
    case Category::Hoop: return "Hoop";
    case Category::Threads: return "Threads";
  }
  // Reached only by a value outside the enumeration; the function still has to return something.
  return "Shape";
}

namespace {

// The common path of all the public check functions. Object findings come first, then those from
// the stitch list, and a stable sort puts the highest severity in front without disturbing that
// order within a severity.
std::vector<Warning> run_checks(const Design& design, const Pattern& pattern, const FontFacts& fonts,
                                CheckMemory* memory) {
  ObjectFacts facts = object_facts(design, pattern, fonts, memory);
  // Only the findings are moved out; `facts.boxes` stays whole for the next call.
  std::vector<Warning> out = std::move(facts.own);
  stitch_list_checks(design, pattern, facts.boxes, out);
  std::stable_sort(out.begin(), out.end(), [](const Warning& a, const Warning& b) { return a.severity > b.severity; });
  return out;
}

// The returned function holds a reference to the cache and must not outlive it. The callers here
// use it only for the length of one check.
FontFacts facts_of(lettering::FontCache& fonts) {
  return [&fonts](std::string_view name, double height) { return stitch_font_facts(fonts, name, height); };
}

}  // namespace

// `fonts` may be empty; lettering in stitch fonts then gets only the general height rule.
std::vector<Warning> check_with(const Design& design, const Pattern& pattern, const FontFacts& fonts) {
  return run_checks(design, pattern, fonts, nullptr);
}

// `memory` is read and then replaced by the state of this run, so the same object should be passed
// from one run to the next to gain from it.
std::vector<Warning> check_with(const Design& design, const Pattern& pattern, const FontFacts& fonts,
                                CheckMemory& memory) {
  return run_checks(design, pattern, fonts, &memory);
}

std::vector<Warning> check(const Design& design, const Pattern& pattern, lettering::FontCache& fonts) {
  return run_checks(design, pattern, facts_of(fonts), nullptr);
}

std::vector<Warning> check(const Design& design, const Pattern& pattern, lettering::FontCache& fonts,
                           CheckMemory& memory) {
  return run_checks(design, pattern, facts_of(fonts), &memory);
}

// Only stitches are tested, so jumps may leave the hoop, and a pattern without stitches is Inside.
// The hoop is tried at the origin first and then around the design's centre, which has the same
// effect as moving the design to the middle.
HoopFit hoop_fit(const Pattern& pattern, const design::Hoop& hoop, Pt design_centre) {
  const auto all_inside = [&](Pt centre) {
    return std::ranges::all_of(pattern.stitches,
                               [&](const pattern::Stitch& s) { return s.cmd != Cmd::Stitch || hoop.fits_point(mm(s), centre); });
  };
  if (all_inside({0.0, 0.0})) return HoopFit::Inside;
  // A design with no extent can give a centre that is not finite; the middle of the pattern's
  // bounds stands in for it, in millimetres.
  if (!std::isfinite(design_centre.x) || !std::isfinite(design_centre.y)) {
    const pattern::Bounds b = pattern.bounds();
    design_centre = {static_cast<double>(b.min_x + b.max_x) / 20.0, static_cast<double>(b.min_y + b.max_y) / 20.0};
  }
  return all_inside(design_centre) ? HoopFit::OffCentre : HoopFit::TooBig;
}

// Carries out one fix on the first object with the fix's id. If that object is gone, the spacing,
// length and trim fixes leave the design unchanged.
void apply(Design& design, const Fix& fix) {
  auto find = [&]() -> EmbObject* {
    for (EmbObject& o : design.objects)
      if (o.id == fix.object) return &o;
    return nullptr;
  };
  switch (fix.kind) {
    case FixKind::MinLen:
    case FixKind::MaxLen:
    case FixKind::Spacing: {
      EmbObject* o = find();
      if (!o) return;
      double& field = fix.kind == FixKind::MinLen ? o->params.min_len
                      : fix.kind == FixKind::MaxLen ? o->params.max_len
                                                    : o->params.spacing;
      field = fix.value;
      // The setting was written directly through the reference, so the object has to be told that
      // it changed.
      o->invalidate();
      return;
    }
    case FixKind::TrimBefore: {
      for (std::size_t p = 0; p < design.objects.size(); ++p) {
        if (design.objects[p].id != fix.object) continue;
        // The trim is set on the object sewn before the one named: for index 3 it goes on index 2.
        // The first object has none before it, so its own setting is used.
        design.objects[p == 0 ? 0 : p - 1].seq.trim = design::params::Trim::Always;
        return;
      }
      return;
    }
    case FixKind::Centre: {
      if (design.objects.empty()) return;
      const geom::BBox b = design.bbox();
      if (b.is_empty()) return;
      const Pt c = b.center();
      // Moves every object by the same amount, hidden ones too, so that their positions to each
      // other hold. A design centred at (30, -10) moves by (-30, 10) and ends up centred on the
      // origin, where the hoop check expects it.
      for (EmbObject& o : design.objects) o.translate(-c.x, -c.y);
      return;
    }
    case FixKind::RoundCorners: (void)ops::round_corners(design, fix.object, fix.value); return;
  }
}

}  // namespace tavelo::diagnostics
