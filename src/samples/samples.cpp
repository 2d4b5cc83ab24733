// The nine samples, each added object by object in its sewing order.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "samples/fixtures.hpp"
#include "design/paths/parametric.hpp"
#include "lettering/lettering.hpp"
#include "ops/branching.hpp"
#include "ops/convert.hpp"
#include "ops/overlaps.hpp"
#include "production/patches.hpp"
#include "production/personalize.hpp"
#include "production/presets.hpp"
#include "stitch/optimize/optimize.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::samples {

namespace {

using design::Design;
using design::EmbObject;
using design::Node;
using design::params::Params;
using design::params::Style;
using design::params::UnderlayKind;
using design::params::UnderlayLayer;
using geom::Pt;

// Positions in the thread list that `base` fills, in the order of its codes. A code missing from
// the palette would move the later ones down by one.
constexpr std::size_t black = 0, red = 1, royal_blue = 2, marigold = 3, white = 4;

// The star two patch samples and the logo's badges carry.
constexpr design::paths::ShapeSpec five_point_star{
    .kind = design::paths::ShapeKind::Star, .sides = 6, .points = 5, .inner = 0.45, .curved = false};

// Adds an object with its style's own parameters and answers it for the changes that follow.
EmbObject& add(Design& design, design::Shape shape, Style style, std::size_t thread) {
  // The parameters start from the style's own values, so callers set only what differs. The
  // reference answered is for use before the next add; callers that need the object later keep its
  // id.
  const ObjectId id = design.add_with(std::move(shape), style, Params::for_style(style), ThreadIndex{thread});
  return *design.get(id);
}

std::vector<Node> corners(std::initializer_list<Pt> points) {
  return design::paths::corners(std::span<const Pt>(points.begin(), points.size()));
}

// The false leaves the path open, with no edge from the last node back to the first; the frame in
// `compensated_overlaps` passes true instead.
design::Shape open_path(std::vector<Node> nodes) { return design::Path{std::move(nodes), false}; }

// Callers give the outline first and then its holes. Rings from `circle` and the rectangles below
// all run the same way round, so direction does not tell a hole from an outline.
design::Shape area(std::vector<std::vector<Node>> rings) { return design::Area{std::move(rings)}; }

// Lettering with the samples' common values: the default font, centred on a straight
// baseline, letter spacing 0.6, line spacing 1.5, kerning on.
design::Lettering lettering(std::string text, Pt origin, double height) {
  design::Lettering l = design::Lettering::make(std::move(text), origin, height);
  l.letter_spacing = 0.6;
  l.line_spacing = 1.5;
  l.rotation = 0.0;
  l.kerning = true;
  l.align = design::Align::Center;
  l.baseline = design::StraightBaseline{};
  return l;
}

design::Shape text(std::string words, Pt origin, double height) {
  return design::Text{lettering(std::move(words), origin, height)};
}

design::Shape arc_text(std::string words, Pt origin, double height, bool inside) {
  // Starts from the common values and replaces just the baseline, so arc lettering stays centred
  // with the same spacing and kerning. Both arcs in the samples share the radius 32.
  design::Lettering l = lettering(std::move(words), origin, height);
  l.baseline = design::ArcBaseline{.radius = 32.0, .inside = inside};
  return design::Text{std::move(l)};
}

// The order of the bare numbers matters in the calls: layer(Zigzag, 0.5, 2, 0, 2.5) means inset
// 0.5, spacing 2, angle 0 and stitch length 2.5.
UnderlayLayer layer(UnderlayKind kind, double inset, double spacing, double angle, double stitch_len) {
  return {kind, inset, spacing, angle, stitch_len};
}

// Puts the object `id` directly after the object `after`.
void move_after(Design& design, ObjectId id, ObjectId after) {
  // Both ids must be in the design and must differ, since the lookups are dereferenced unchecked
  // and the moved object is gone from the list during the second one.
  const std::size_t from = *design.index_of(id);
  EmbObject moved = std::move(design.objects[from]);
  design.objects.erase(design.objects.begin() + static_cast<std::ptrdiff_t>(from));
  // Looked up after the erase, which may have shifted the target. Moving object 0 after object 2:
  // the erase puts the target at 1, so the insert goes to 2.
  const std::size_t to = *design.index_of(after) + 1;
  design.objects.insert(design.objects.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
}

// A sample relies on what the program carries; without it the build is wrong code.
[[noreturn]] void broken(std::string_view what) {
  std::fputs(fmt::format("sample design: {}\n", what).c_str(), stderr);
  std::abort();
}

// Answers the first template that fits, so the order of the built-in list decides between several.
// The test is a plain function pointer, which a lambda can become only if it captures nothing.
production::PatchTemplate builtin_patch(bool (*fits)(const production::PatchTemplate&)) {
  for (production::PatchTemplate& tpl : production::builtin_patches())
    if (fits(tpl)) return std::move(tpl);
  broken("a built-in patch template is missing");
}

}  // namespace

// The sampler is laid out in cells 40 wide and 38 high, three to a row: six line and column
// samples, eight fill swatches, then the foam satin and the applique.
Design sampler() {
  Design design = base("stitch-sampler", 2);
  const auto line = [](std::initializer_list<Pt> points) { return open_path(corners(points)); };
  const auto smooth = [](std::initializer_list<Pt> points) {
    return smooth_line(std::span<const Pt>(points.begin(), points.size()));
  };
  // Called after an object's own settings are in, so that the final values are the ones validated.
  const auto validated = [](EmbObject& object) { object.params.validate(); };

  validated(add(design, line({{-55, -100}, {-45, -110}, {-35, -90}, {-25, -100}}), Style::Run, black));
  {
    EmbObject& o = add(design, line({{-15, -100}, {-5, -110}, {5, -90}, {15, -100}}), Style::Run, black);
    o.params.repeats = 3;
    validated(o);
  }
  validated(add(design, line({{25, -100}, {35, -110}, {45, -90}, {55, -100}}), Style::Bean, black));
  {
    EmbObject& o = add(design, line({{-55, -62}, {-45, -72}, {-35, -52}, {-25, -62}}), Style::Zigzag, red);
    o.params.width = 2.5;
    o.params.spacing = 1.0;
    validated(o);
  }
  {
    EmbObject& o = add(design, open_path(smooth({{-15, -50}, {-5, -68}, {5, -50}, {15, -66}})), Style::Satin, red);
    // Assigning the underlay below replaces the whole list the style came with; it does not add to
    // it.
    o.params.width = 5.0;
    o.params.width_end = 1.5;
    o.params.underlay = {layer(UnderlayKind::Center, 0, 2, 0, 2), layer(UnderlayKind::Zigzag, 0.5, 2, 0, 2.5)};
    validated(o);
  }
  {
    // The two rails run the same way, left to right, with matching points: the column is 4 wide at
    // x = 25, 18 at x = 40 and 4 again at x = 55.
    design::Column column{smooth({{25, -68}, {40, -72}, {55, -66}}), smooth({{25, -64}, {40, -54}, {55, -62}}), {}};
    EmbObject& o = add(design, std::move(column), Style::Satin, royal_blue);
    o.params.underlay = {layer(UnderlayKind::Edge, 0.4, 2, 0, 2.5), layer(UnderlayKind::Zigzag, 0.5, 2, 0, 2.5)};
    validated(o);
  }

  struct Swatch {
    std::size_t thread;
    Style style;
    void (*change)(Params&);
  };
  // The position in this array fixes the swatch's cell, so a new entry moves those after it. A
  // ninth would land on the foam satin's place.
  const Swatch swatches[] = {
      {royal_blue, Style::Tatami, [](Params&) {}},
      {marigold, Style::SatinFill, [](Params& p) { p.angle = 0.0; }},
      {royal_blue, Style::Contour, [](Params& p) { p.spacing = 0.8; }},
      {marigold, Style::Guided, [](Params&) {}},
      {red, Style::Motif,
       [](Params& p) {
         p.motif = design::params::MotifKind::Diamond;
         p.motif_scale = 5.0;
       }},
      {black, Style::Stipple,
       [](Params& p) {
         p.spacing = 1.6;
         p.seed = 42;
       }},
      {royal_blue, Style::Tatami, [](Params& p) { p.gradient = design::params::Gradient{0.4, 2.5}; }},
      {red, Style::Tatami,
       [](Params& p) {
         p.gradient = design::params::Gradient{0.4, 2.0};
         // Thread 3 is the marigold. With both a gradient and a blend set, `area_blocks` sews a
         // second set of rows in this thread after the red ones.
         p.blend = ThreadIndex{3};
       }},
  };
  for (std::size_t i = 0; i < std::size(swatches); ++i) {
    // The first six cells hold the lines and the column. The first swatch is cell 6, with its
    // corner at x = 0 - 55 = -55 and y = 76 - 110 = -34; the last is cell 13, at (-15, 42).
    const std::size_t cell = i + 6;
    const double x0 = 40.0 * static_cast<double>(cell % 3) - 55.0;
    const double y0 = 38.0 * static_cast<double>(cell / 3) - 110.0;
    std::vector<Node> outline = corners({{x0, y0}, {x0 + 30, y0}, {x0 + 30, y0 + 24}, {x0, y0 + 24}});
    EmbObject& o = add(design, area({std::move(outline), circle({x0 + 15, y0 + 12}, 5.0)}), swatches[i].style,
                       swatches[i].thread);
    // Runs on the parameters the style already filled in, so an empty change keeps the style's
    // defaults.
    swatches[i].change(o.params);
    validated(o);
  }

  {
    // Cell 14 starts at (25, 42); the line crosses it at half the swatch height, y = 54.
    EmbObject& o = add(design, line({{25, 54}, {55, 54}}), Style::Satin, red);
    o.params.width = 6.0;
    o.params.spacing = 0.22;
    o.params.foam = true;
    o.params.underlay = {layer(UnderlayKind::Center, 0, 2, 0, 2)};
    validated(o);
  }
  // Cell 15 starts at (-55, 80), which puts its centre at (-40, 92).
  validated(add(design, area({circle({-40, 92}, 11.0)}), Style::Applique, royal_blue));

  // Done last so that one pass names all the objects; the id in the name tells apart objects of
  // the same style, such as the two runs.
  for (EmbObject& o : design.objects) o.name = fmt::format("{} {}", design::style_label(o.style), o.id.value);
  return design;
}

Design curved_text() {
  Design design = base("curved-satin-text", 0);
  add(design, arc_text("TAVELO", {0, -32}, 9.0, false), Style::SatinFill, royal_blue);
  add(design, arc_text("EMBROIDERY", {0, 41}, 7.0, true), Style::SatinFill, red);
  const design::paths::ShapeSpec star{.kind = design::paths::ShapeKind::Star, .sides = 6, .points = 4, .inner = 0.3, .curved = true};
  EmbObject& o = add(design, area({design::paths::outline_classic(star, -6, -10, 6, 10)}), Style::SatinFill, marigold);
  o.params.angle = 0.0;
  return design;
}

Design fills_with_holes() {
  Design design = base("fills-with-holes", 1);
  add(design, area({circle({-30, -40}, 22), circle({-30, -40}, 10)}), Style::Tatami, royal_blue);
  add(design,
      area({corners({{5, -60}, {55, -60}, {55, -24}, {5, -24}}), circle({17, -42}, 5), circle({30, -42}, 5),
            circle({43, -42}, 5)}),
      Style::Tatami, red);
  // The ring between the radii 18 and 11 leaves a band 7 wide for the satin.
  add(design, area({circle({-30, 20}, 18), circle({-30, 20}, 11)}), Style::SatinFill, marigold);
  // The hole is set in by 10 on all four sides, which leaves a frame of even width.
  add(design, area({corners({{5, 0}, {55, 0}, {55, 40}, {5, 40}}), corners({{15, 10}, {45, 10}, {45, 30}, {15, 30}})}),
      Style::Stipple, black);
  add(design,
      area({corners({{-50, 50}, {50, 50}, {50, 80}, {-50, 80}}), corners({{-40, 58}, {-20, 58}, {-20, 72}, {-40, 72}}),
            corners({{20, 58}, {40, 58}, {40, 72}, {20, 72}})}),
      Style::Contour, royal_blue);
  return design;
}

Design compensated_overlaps() {
  Design design = base("compensated-overlaps", 0);
  EmbObject& rectangle =
      add(design, area({corners({{-35, -25}, {35, -25}, {35, 25}, {-35, 25}})}), Style::Tatami, royal_blue);
  rectangle.params.pull_comp = 0.3;
  rectangle.params.angle = 45.0;
  // Copied before the next add, so the reference to the rectangle is not read once the design has
  // grown.
  const ObjectId rectangle_id = rectangle.id;
  EmbObject& disc = add(design, area({circle({0, 0}, 16)}), Style::Tatami, marigold);
  disc.params.pull_comp = 0.3;
  disc.params.angle = -45.0;
  // Applied when stitches are made, not to the artwork: `area_blocks` grows the rings by this
  // much, so the disc of radius 16 is sewn from an outline of about 17.
  disc.params.overlap = 1.0;
  // The rectangle loses the part the circle covers, 0.6 mm of it kept underneath.
  const ObjectId cut[] = {rectangle_id, disc.id};
  ops::remove_overlaps_as(design, cut, 0.6, ops::to_nodes);
  // Added after the cut and left out of its list, so the frame keeps its full outline. Being last,
  // it is also sewn over the edges of the rectangle.
  EmbObject& frame =
      add(design, design::Path{corners({{-35, -25}, {35, -25}, {35, 25}, {-35, 25}}), true}, Style::Satin, black);
  frame.params.width = 3.0;
  frame.params.pull_pct = 15.0;
  frame.params.corner = design::params::Corner::Miter;
  return design;
}

Design routed_logo() {
  Design design = base("routed-logo", 1);
  constexpr std::array<std::size_t, 3> disc_threads{royal_blue, marigold, red};
  constexpr std::array<std::size_t, 2> star_threads{white, black};
  // Badge centres lie 36 apart, at x = -36, 0, 36 and y = -50, -14, 22, so discs of radius 14
  // leave gaps of 8.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const double x = 36.0 * c - 36.0;
      const double y = 36.0 * r - 50.0;
      // The sum of row and column shifts the colours by one on each row, so discs next to each
      // other in a row or column differ. Discs and stars share no thread, so in this order each
      // badge object needs a thread change.
      add(design, area({circle({x, y}, 14)}), Style::Tatami, disc_threads[static_cast<std::size_t>(r + c) % 3]);
      add(design, area({design::paths::outline_classic(five_point_star, x - 8, y - 8, x + 8, y + 8)}), Style::SatinFill,
          star_threads[static_cast<std::size_t>(3 * r + c) % 2]);
    }
  }
  // The tails reach x = -40 and 40 while the band ends at -42 and 42, so each tail overlaps the
  // band by 2.
  const std::pair<std::vector<Node>, std::string_view> ribbon[] = {
      {corners({{-40, 57}, {-58, 57}, {-52, 66}, {-58, 75}, {-40, 75}}), "Ribbon tail (left)"},
      {corners({{-42, 54}, {42, 54}, {42, 78}, {-42, 78}}), "Ribbon band"},
      {corners({{40, 57}, {58, 57}, {52, 66}, {58, 75}, {40, 75}}), "Ribbon tail (right)"},
  };
  // Ids rather than references are collected, because the list of objects grows with each add.
  std::vector<ObjectId> ribbon_ids;
  for (const auto& [ring, name] : ribbon) {
    EmbObject& o = add(design, area({ring}), Style::Tatami, royal_blue);
    o.name = std::string(name);
    ribbon_ids.push_back(o.id);
  }
  add(design, text("ROUTED", {0, 72}, 12.0), Style::SatinFill, white);

  // The three ribbon parts must share one thread to be joined, which is why the loop above gives
  // them all the royal blue. A failure ends the program with the reason.
  if (auto joined = ops::branch(design, ribbon_ids); !joined)
    broken(fmt::format("the ribbon is one thread: {}", joined.error().message));

  // This builder is not handed a font cache, so it makes its own for the lettering. The design's
  // cache is brought up to date before the optimizer runs.
  lettering::FontCache fonts;
  stitch::ensure_cache(design, fonts);
  const design::params::Sewing sewing{.trim_len = 3.0,
                                      .max_move = 12.0,
                                      .ties = true,
                                      .hidden_travel = true,
                                      .sew_gap = 2.0,
                                      .return_to_start = true};
  const stitch::optimize::Proposal proposal = stitch::optimize::optimize(design, sewing);
  // The proposal holds only an order until it is applied here; this step replaces the order in
  // which the objects were added.
  if (auto applied = stitch::optimize::apply(design, proposal.order); !applied) broken(applied.error().message);
  return design;
}

Design bordered_patch() {
  Design design = base("bordered-patch", 0);
  // The test accepts any template, so this is simply the first built-in one.
  const production::PatchTemplate tpl = builtin_patch([](const production::PatchTemplate&) { return true; });
  // Half the size on each side centres the patch on the origin, where the lettering and the star
  // are placed.
  const std::vector<Node> outline =
      design::paths::outline_classic(tpl.spec, -tpl.width / 2, -tpl.height / 2, tpl.width / 2, tpl.height / 2);
  const auto [patch_base, border] = production::make_patch_from(design, tpl, outline, ThreadIndex{white});
  (void)border;
  const ObjectId words = add(design, text("NORTH", {0, 8}, 10.0), Style::SatinFill, royal_blue).id;
  const ObjectId star =
      add(design, area({design::paths::outline_classic(five_point_star, -9, -24, 9, -6)}), Style::SatinFill, marigold).id;
  // The lettering and the star were added after the patch. From base, border, words, star, the
  // first move gives base, words, border, star and the second base, words, star, border, so the
  // border is sewn over the finished motif.
  move_after(design, words, patch_base);
  move_after(design, star, words);
  design.info.stabilizer = "Heavy tearaway";
  return design;
}

Design precut_applique() {
  Design design = base("precut-applique", 1);
  const auto node = [](Pt p, design::NodeKind kind, Pt h_in, Pt h_out) { return Node{p, kind, h_in, h_out}; };
  // The halves mirror each other: the node at x = 30 has the handles of the one at -30 with x
  // negated and in and out exchanged. Change both sides together.
  std::vector<Node> heart{
      node({0, -18}, design::NodeKind::Corner, {4, -14}, {-4, -14}),
      node({-30, -10}, design::NodeKind::Smooth, {10, -14}, {-4, 6}),
      node({0, 32}, design::NodeKind::Corner, {-20, -16}, {20, -16}),
      node({30, -10}, design::NodeKind::Smooth, {4, 6}, {-10, -14}),
  };
  // The circle is a ring of its own, so `applique::blocks` sews a placement line, a tack-down and
  // a cover round the hole as well.
  EmbObject& o = add(design, area({std::move(heart), circle({0, 0}, 6)}), Style::Applique, red);
  design::params::Applique& a = o.params.applique;
  a.tack = design::params::Tack::Zigzag;
  // The tack-down line lies 0.6 inside the outline and the cut edge 0.5, so the line falls 0.1
  // inside the edge of the piece.
  a.tack_inset = 0.6;
  a.tack_width = 1.2;
  // Negative shrinks the cut outline. The note for the user below quotes this 0.5 mm, so the two
  // must agree.
  a.cut_offset = -0.5;
  a.cover = true;
  a.cover_width = 3.5;
  // Selects the stop text for placing a finished piece and leaves out the stop for trimming, which
  // `applique::blocks` makes only for uncut fabric.
  a.precut = true;
  a.placement = true;
  a.frame_out = false;
  a.frame_out_mm = 60.0;
  o.name = "Heart applique";
  add(design, text("LOVE", {0, 50}, 9.0), Style::SatinFill, black);
  design.info.notes = "Cut the heart from red twill with the SVG (0.5 mm inside the stitch line so the cover hides the edge).";
  return design;
}

Design faux_merrow() {
  Design design = base("faux-merrow-patch", 1);
  design.info.fabric = "Patch twill";
  design.info.stabilizer = "Heavy tearaway";
  const production::PatchTemplate merrow =
      builtin_patch([](const production::PatchTemplate& t) { return t.merrow.has_value(); });
  const production::PatchTemplate rounded = builtin_patch([](const production::PatchTemplate& t) {
    return t.corner_radius > 0.0 && t.spec.kind == design::paths::ShapeKind::Rect;
  });
  // The tuples refer to the two templates above without copying them, so those must outlive the
  // loop.
  const std::tuple<const production::PatchTemplate&, Pt, std::size_t> patches[] = {
      {merrow, {0, -48}, royal_blue},
      {rounded, {0, 40}, red},
  };
  for (const auto& [tpl, centre, star_thread] : patches) {
    const auto [patch_base, border] = production::make_patch(design, tpl, centre.x, centre.y, ThreadIndex{white});
    // Recoloured through its id, since `make_patch` answers ids, and before the next add.
    design.get(border)->color = ThreadIndex{black};
    EmbObject& star = add(design,
                          area({design::paths::outline(five_point_star, centre.x - 14, centre.y - 14, centre.x + 14,
                                                centre.y + 14)}),
                          Style::SatinFill, star_thread);
    // Taking the base's group makes the star part of its patch rather than a loose object.
    star.group = design.get(patch_base)->group;
    star.name = "Star";
    // Puts the star straight after its base and so ahead of the border. The reference to the star
    // is not used after this, as the move takes the object out of the list and inserts it again.
    move_after(design, star.id, patch_base);
  }
  return design;
}

Design names(lettering::FontCache& fonts) {
  Design design = base("personalized-grid", 3);
  // The braces mark the placeholder; the word inside must equal the field named in the request
  // below.
  EmbObject& o = add(design, text("{name}", {0, 0}, 10.0), Style::SatinFill, royal_blue);
  // Kept in a local because the iterator found below points into it.
  const std::vector<production::SavedStyle> styles = production::builtin_styles();
  // The built-in lettering style is "Lettering satin (8–25 mm)"; it is found the way the
  // rest of the program finds it, by its style and the start of its name.
  const auto lettering_style = std::ranges::find_if(styles, [](const production::SavedStyle& s) {
    return s.style == Style::SatinFill && s.name.starts_with("Lettering");
  });
  if (lettering_style == styles.end()) broken("the built-in lettering style is missing");
  // Replaces the whole parameter set, including the values `add` took from the style.
  o.params = lettering_style->params;
  // Six names in two columns make three rows.
  const production::Personalize request{
      .field = "name", .names = {"Ada", "Ben", "Cleo", "Dev", "Eva", "Finn"}, .columns = 2, .gap = 8.0};
  Design grid = production::grid(design, request, fonts);
  // The same words as the catalogue title for this id; change both together.
  grid.name = "Personalised name grid";
  return grid;
}

}  // namespace tavelo::samples
