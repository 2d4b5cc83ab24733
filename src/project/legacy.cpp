/*
 * Reads a version-1 design from a JSON value and rebuilds it as today's Design. The forms in the
 * first half describe the old records to read(), which is the step that can report an error;
 * migrate() returns a plain Design. For each object the shape is converted first, because that
 * settles the style and width from which the parameters and underlay layers are then built.
 * Strings and shapes are moved out of the old records along the way, so both migrate functions
 * take their argument by value. Settings that version 1 did not have get fixed values or defaults
 * here.
 */
#include "project/legacy.hpp"

#include <utility>

#include "design/design_json.hpp"
#include "design/paths/parametric_form.hpp"
#include "design/records_form.hpp"
#include "zorl/core/json_form.hpp"

// ---- JSON forms of the version-1 records: every key in declared order ----

namespace zorl::core::json {


template <>
struct Form<tavelo::project::V1Run> : Record<tavelo::project::V1Run> {
  using T = tavelo::project::V1Run;
  static constexpr std::string_view name = "V1Run";
  static constexpr auto fields = std::tuple{field("pts", &T::pts), field("closed", &T::closed)};
};

// The width belongs to the shape here, while today it is a parameter; convert() carries it across.
template <>
struct Form<tavelo::project::V1Satin> : Record<tavelo::project::V1Satin> {
  using T = tavelo::project::V1Satin;
  static constexpr std::string_view name = "V1Satin";
  static constexpr auto fields = std::tuple{field("pts", &T::pts), field("width", &T::width)};
};

template <>
struct Form<tavelo::project::V1Fill> : Record<tavelo::project::V1Fill> {
  using T = tavelo::project::V1Fill;
  static constexpr std::string_view name = "V1Fill";
  static constexpr auto fields = std::tuple{field("rings", &T::rings)};
};

template <>
struct Form<tavelo::project::V1TextStyle> : Enum<tavelo::project::V1TextStyle> {
  // Position is all that ties a name to its enumerator, so this list must keep the order of the
  // enum.
  static constexpr std::array<std::string_view, 2> names{"Fill", "Outline"};
};

// The font name is copied into today's lettering, so it is checked here the way the
// lettering reader checks it.
template <>
struct Form<tavelo::project::V1Text> : Record<tavelo::project::V1Text> {
  using T = tavelo::project::V1Text;
  static constexpr std::string_view name = "V1Text";
  static constexpr auto fields = std::tuple{
      field("text", &T::text),
      field("origin", &T::origin),
      field("height", &T::height),
      field("letter_spacing", &T::letter_spacing),
      field("rotation", &T::rotation),
      field("font", &T::font).optional(),
      field("style", &T::style),
  };
  // Reads into a temporary and moves it to the result last, so a failed read or a refused font
  // name leaves out as it was.
  static Status read(Reader& in, T& out) {
    T tmp;
    if (auto st = Record<T>::read(in, tmp); !st) return st;
    if (tmp.font) {
      if (auto st = tavelo::design::check_font_name(*tmp.font); !st) return st;
    }
    out = std::move(tmp);
    return {};
  }
};

template <>
struct Form<tavelo::project::V1Stitches> : Record<tavelo::project::V1Stitches> {
  using T = tavelo::project::V1Stitches;
  static constexpr std::string_view name = "V1Stitches";
  static constexpr auto fields = std::tuple{field("runs", &T::runs)};
};

template <>
struct Form<tavelo::project::V1Shape> : Variant<tavelo::project::V1Shape> {
  // Names pair with the alternatives of the variant by position; swapping two would read one kind
  // of shape as another.
  static constexpr std::array<std::string_view, 5> names{"Run", "Satin", "Fill", "Text", "Stitches"};
};

template <>
struct Form<tavelo::project::V1FillPattern> : Enum<tavelo::project::V1FillPattern> {
  static constexpr std::array<std::string_view, 2> names{"Tatami", "Satin"};
};

template <>
struct Form<tavelo::project::V1Underlay> : Record<tavelo::project::V1Underlay> {
  using T = tavelo::project::V1Underlay;
  static constexpr std::string_view name = "V1Underlay";
  static constexpr auto fields = std::tuple{
      field("edge_run", &T::edge_run), field("center_walk", &T::center_walk), field("zigzag", &T::zigzag),
      field("tatami", &T::tatami),     field("inset", &T::inset),             field("spacing", &T::spacing),
  };
};

// Not every key ends up as a parameter of the same name: fill_pattern decides the style in
// fill_style(), max_satin becomes max_len, and passes is split between the style, repeats and
// bean.
template <>
struct Form<tavelo::project::V1Params> : Record<tavelo::project::V1Params> {
  using T = tavelo::project::V1Params;
  static constexpr std::string_view name = "V1Params";
  static constexpr auto fields = std::tuple{
      field("stitch_len", &T::stitch_len),
      field("spacing", &T::spacing),
      field("angle", &T::angle),
      field("pull_comp", &T::pull_comp),
      field("passes", &T::passes),
      field("fill_pattern", &T::fill_pattern),
      field("max_satin", &T::max_satin),
      field("underlay", &T::underlay),
  };
};

template <>
struct Form<tavelo::project::V1Thread> : Record<tavelo::project::V1Thread> {
  using T = tavelo::project::V1Thread;
  static constexpr std::string_view name = "V1Thread";
  static constexpr auto fields = std::tuple{
      field("name", &T::name),
      field("rgb", &T::rgb),
      field("code", &T::code).optional(),
      field("needle", &T::needle).optional(),
  };
};

template <>
struct Form<tavelo::project::V1Object> : Record<tavelo::project::V1Object> {
  using T = tavelo::project::V1Object;
  static constexpr std::string_view name = "V1Object";
  // The smooth flags in curves belong to the object as a whole, not to a path or ring, so they
  // only make sense together with the shape's points in their stored order.
  static constexpr auto fields = std::tuple{
      field("id", &T::id),
      field("name", &T::name),
      field("shape", &T::shape),
      field("params", &T::params),
      field("color", &T::color),
      field("visible", &T::visible).optional(),
      field("curves", &T::curves).optional(),
      field("spec", &T::spec).optional(),
  };
};

template <>
struct Form<tavelo::project::V1Design> : Record<tavelo::project::V1Design> {
  using T = tavelo::project::V1Design;
  static constexpr std::string_view name = "V1Design";
  static constexpr auto fields = std::tuple{
      field("name", &T::name),
      field("objects", &T::objects),
      field("threads", &T::threads),
      field("hoop", &T::hoop),
      field("backdrop", &T::backdrop).optional(),
      field("fabric", &T::fabric).optional(),
      field("next_id", &T::next_id),
  };
};

}  // namespace zorl::core::json

namespace tavelo::project {

using design::Align;
using design::Seq;
using design::Sewing;
using design::Area;
using design::Lettering;
using design::ManualCmd;
using design::Path;
using design::Production;
using design::Stitches;
using design::StraightBaseline;
using design::Text;
using design::Thread;

namespace json = zorl::core::json;

// Asks for sorted keys, although the forms above list their fields in declared order.
Result<V1Design> read(const json::Value& value) { return json::from_value<V1Design>(value, json::KeyOrder::Sorted); }

// Pairs point i with flag offset + i. The flag list may be shorter than the points, or empty:
// points past its end become corners. With offset 4 and five flags, the first of three points uses
// flag 4 and the other two are corners.
std::vector<Node> nodes(std::span<const Pt> pts, const std::vector<bool>& curves, std::size_t offset) {
  std::vector<Node> out;
  out.reserve(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const std::size_t flag = offset + i;
    const bool smooth = flag < curves.size() && curves[flag];
    out.push_back(Node{pts[i], smooth ? NodeKind::Smooth : NodeKind::Corner, std::nullopt, std::nullopt});
  }
  return out;
}

namespace {

using params::UnderlayKind;
using params::UnderlayLayer;

// Shared by fills and filled text; whatever is not Tatami becomes SatinFill.
Style fill_style(V1FillPattern pattern) { return pattern == V1FillPattern::Tatami ? Style::Tatami : Style::SatinFill; }

// Compares the enumerators' numeric values, so the order in which Style declares them decides
// which underlay layers an old object keeps. Reordering Style would change migrated designs
// without a compile error.
bool at_least(Style style, Style from) { return static_cast<std::uint8_t>(style) >= static_cast<std::uint8_t>(from); }

// The version-1 underlay flags, as layers for the chosen style.
std::vector<UnderlayLayer> underlay_for(const V1Underlay& u, Style style) {
  // A flag that does not suit the style is dropped: center_walk on a Tatami fill adds no layer.
  // Layers are pushed in the fixed order centre, edge, zigzag, fill, so a satin with center_walk
  // and zigzag set gets Center, then Zigzag. The centre layer takes 0.0 where the others take the
  // stored inset.
  std::vector<UnderlayLayer> layers;
  if (style == Style::Satin && u.center_walk) layers.push_back({UnderlayKind::Center, 0.0, u.spacing, 0.0, 2.0});
  if (at_least(style, Style::Zigzag) && u.edge_run) {
    layers.push_back({UnderlayKind::Edge, u.inset, u.spacing, 0.0, 2.5});
  }
  if (style == Style::Satin && u.zigzag) layers.push_back({UnderlayKind::Zigzag, u.inset, u.spacing, 0.0, 2.5});
  if (at_least(style, Style::Tatami) && u.tatami) layers.push_back({UnderlayKind::Fill, u.inset, u.spacing, 90.0, 3.0});
  return layers;
}

// Every field spelled out, so that a later change of the base parameters cannot change
// what an old file migrates to.
Params migrate_params(const V1Params& p, Style style, double width) {
  // A parameter added to Params later must be added here too, in its declared place, or it
  // silently takes its default. One old count feeds two fields: passes 1 gives repeats 1 and bean
  // 3, passes 2 gives repeats 2 and bean 3, passes 5 gives repeats 1 and bean 5.
  Params out{
      .stitch_len = p.stitch_len,
      .repeats = static_cast<std::uint8_t>(p.passes == 2 ? 2 : 1),
      .bean = static_cast<std::uint8_t>(p.passes >= 3 ? p.passes : 3),
      .width = width,
      .width_end = std::nullopt,
      .spacing = p.spacing,
      .pull_comp = p.pull_comp,
      .pull_pct = 0.0,
      .max_len = p.max_satin,
      .min_len = 0.3,
      .short_stitch = true,
      .corner = params::Corner::Blunt,
      .angle = p.angle,
      .row_shift = 0.0,
      .overlap = 0.0,
      .gradient = std::nullopt,
      .blend = std::nullopt,
      .motif = params::MotifKind::Wave,
      .motif_scale = 4.0,
      .seed = 1,
      .foam = false,
      .applique =
          {
              .precut = false,
              .placement = true,
              .tack = params::Tack::Zigzag,
              .tack_inset = 0.6,
              .tack_width = 1.2,
              .cut_offset = 0.0,
              .cover = true,
              .cover_width = 3.0,
              .frame_out = false,
              .frame_out_mm = 60.0,
          },
      .underlay = underlay_for(p.underlay, style),
      .follow = std::nullopt,
      .merrow = std::nullopt,
      .rev = 0,
      .width_stops = {},
      .width_straight = false,
      .auto_spacing = std::nullopt,
      .angle_lines = {},
      .omit_last = false,
      .small_text = params::SmallText::Off,
      .push_start = 0.0,
      .push_end = 0.0,
  };
  // Runs last, on the complete set, so that stored values and the constants above are checked
  // together.
  out.validate();
  return out;
}

// What a version-1 shape decides about its object. Only a satin brings its own width; the other
// kinds pass on 3.5.
struct Converted {
  Shape shape;
  Style style = Style::Run;
  double width = 3.5;
};

// Picks today's shape and style by the kind of the old shape. The first argument is the shape
// inside o, and its contents are moved out here, so only o.params and o.curves may be read through
// o.
Converted convert(V1Shape&& shape, const V1Object& o) {
  const V1Params& p = o.params;
  return std::visit(
      [&](auto&& s) -> Converted {
        using S = std::remove_cvref_t<decltype(s)>;
        // Three or more passes make a bean stitch; two stay a plain run, which migrate_params()
        // repeats twice.
        if constexpr (std::is_same_v<S, V1Run>) {
          return {Path{nodes(s.pts, o.curves, 0), s.closed}, p.passes >= 3 ? Style::Bean : Style::Run, 3.5};
        } else if constexpr (std::is_same_v<S, V1Satin>) {
          return {Path{nodes(s.pts, o.curves, 0), false}, Style::Satin, s.width};
        } else if constexpr (std::is_same_v<S, V1Fill>) {
          // One list of smooth flags covers every ring: each ring starts where the last stopped.
          Area area;
          // Counts the points of the rings already done: after a ring of 4 points, the next ring
          // reads its flags from index 4. An empty ring still adds an empty entry but does not
          // move the offset.
          std::size_t offset = 0;
          for (const auto& ring : s.rings) {
            area.rings.push_back(nodes(ring, o.curves, offset));
            offset += ring.size();
          }
          return {std::move(area), fill_style(p.fill_pattern), 3.5};
        } else if constexpr (std::is_same_v<S, V1Text>) {
          // Line spacing, alignment, baseline and kerning have no version-1 key, so they are fixed
          // here. Outlined text becomes Run whatever the number of passes; filled text follows the
          // fill pattern as a fill does.
          Lettering l;
          l.text = std::move(s.text);
          l.origin = s.origin;
          l.height = s.height;
          l.letter_spacing = s.letter_spacing;
          l.line_spacing = 1.5;
          l.rotation = s.rotation;
          l.font = std::move(s.font);
          l.align = Align::Left;
          l.baseline = StraightBaseline{};
          l.kerning = true;
          const Style style = s.style == V1TextStyle::Outline ? Style::Run : fill_style(p.fill_pattern);
          return {Text(std::move(l)), style, 3.5};
        } else {
          // The runs are joined into one list, and the jump at the head of each keeps them from
          // being sewn together: runs of 3 and 2 points give Jump, Stitch, Stitch, Jump, Stitch.
          // An empty run adds nothing, and the smooth flags are not used.
          Stitches st;
          for (const auto& run : s.runs) {
            for (std::size_t i = 0; i < run.size(); ++i) {
              st.pts.push_back({run[i], i == 0 ? ManualCmd::Jump : ManualCmd::Stitch});
            }
          }
          return {std::move(st), Style::Run, 3.5};
        }
      },
      std::move(shape));
}

}  // namespace

EmbObject migrate_object(V1Object object) {
  // Must come before migrate_params(), which needs the style and width found here. Afterwards
  // object.shape is moved from, while the other members are still whole.
  Converted c = convert(std::move(object.shape), object);
  EmbObject out;
  out.id = object.id;
  out.name = std::move(object.name);
  out.shape = std::move(c.shape);
  out.style = c.style;
  out.params = migrate_params(object.params, c.style, c.width);
  out.color = object.color;
  out.visible = object.visible;
  out.seq = Seq{};
  out.spec = object.spec;
  return out;
}

// Objects and threads are converted one for one in their old order, so references by position
// still hold. Object ids are kept, and next_id is therefore carried over and not counted afresh.
Design migrate(V1Design old) {
  Design d;
  d.name = std::move(old.name);
  d.objects.reserve(old.objects.size());
  for (auto& o : old.objects) d.objects.push_back(migrate_object(std::move(o)));
  d.threads.reserve(old.threads.size());
  for (auto& t : old.threads) d.threads.push_back(Thread{std::move(t.name), t.rgb, std::move(t.code), "", t.needle});
  d.hoop = std::move(old.hoop);
  d.backdrop = std::move(old.backdrop);
  d.fabric = old.fabric;
  d.info = Production{};
  d.sewing = Sewing{};
  d.next_id = old.next_id;
  return d;
}

}  // namespace tavelo::project

// The whole design is the one root defined here; the other version-1 records are read as parts of
// it, so their forms have to stand above this line.
ZORL_JSON_DEFINE_ROOT(tavelo::project::V1Design);
