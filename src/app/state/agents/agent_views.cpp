// The views agents read: each builds its JSON anew from the state and changes nothing.
// Keys go in ascending byte order as they are added, so the value reads the same as the
// control layer's sorted writer gives it.
#include "app/state/agents/agent_views.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <variant>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/state/agents/agents.hpp"
#include "app/state/core/app.hpp"
#include "design/design.hpp"
#include "formats/formats.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"
#include "diagnostics/diagnostics.hpp"
#include "production/production.hpp"

namespace tavelo::app {

namespace {
namespace views_detail {

using zorl::core::json::Value;

// These texts are handed out as each view's `help` in `agents::views()`. They are written by hand
// and nothing ties them to the builders below, so a key added or renamed there needs its wording
// changed here too.
constexpr std::string_view design_help =
    "The design in front: its name and file, whether it's saved, units, size (mm), stitches, trims, colour changes "
    "and stops, its threads (index, name, code, colour, needle) and the sewing's colour blocks, the hoop, how many "
    "objects, the artwork behind it, the checks that fail, every open design, whether it's being digitized, the job "
    "(customer, revision, notes), and the window's view (null without a window).";
constexpr std::string_view objects_help =
    "The front design's objects in sewing order: each one's id, name, kind (line, outline, shape, column, lettering, "
    "stitches), stitch type, thread, stitch count, bounds (mm from the hoop's centre, y down), role (sewn, cut line, "
    "reference), whether it's shown, its group, whether it's selected, its stitch settings (spacing, stitch length, "
    "width and pull compensation in mm, angle in degrees, underlay layers in sewing order) and its text for "
    "lettering.";
constexpr std::string_view hoop_help =
    "The hoop (name, size in mm, shape), the fabric, the machine (name, needles, its format, stitches a minute), what "
    "Export writes (its format, the formats it can write, the worksheet, split at stops, DST thread colours).";
constexpr std::string_view limit_help = "At most this many objects (200 without it); the counts are always whole";
// A bound for the schema alone: `objects_limit` does not clamp to it, and `objects_view` takes the
// smaller of the limit and the number of objects.
constexpr double max_limit = 5000;

// An object whose members the caller adds in ascending key order, appended to its member
// list as they come: no key is looked up and the list grows once. The objects view of
// thousands of objects is mostly this.
class Members {
 public:
  // `keys` is room set aside, not a limit: adding more still works but makes the list grow again,
  // and adding fewer costs a little unused space.
  explicit Members(std::size_t keys) : value_(Value::object()) { list().reserve(keys); }
  // Nothing is sorted or checked here. A key added out of order stays where it was put, and a key
  // added twice is in the object twice, so the order of the calls is what keeps the output sorted.
  Members& add(std::string_view key, Value item) {
    list().emplace_back(std::string(key), std::move(item));
    return *this;
  }
  // Ends the building: the moved-from value is left null, so a later `add` would throw when `list`
  // asks it for an object.
  Value take() { return std::move(value_); }

 private:
  // The JSON object type keeps its members in a vector of pairs, and the reference binds to that
  // vector. Appending through it goes round the object's own insertion, which searches for the key
  // first.
  std::vector<std::pair<const std::string, Value>>& list() { return value_.get_ref<Value::object_t&>(); }
  Value value_;
};

// A length with no finite rounded form becomes null, so the key is still there for the reader;
// 12.346 becomes 12.35.
Value mm(double v) {
  const auto rounded = agents::round_mm(v);
  return rounded ? Value(*rounded) : Value(nullptr);
}

// A file path need not be valid UTF-8, and the JSON library by default throws when it writes text
// that is not, so the path goes through `lossy` first. A document without a path gives null.
Value text_or_null(const std::optional<std::filesystem::path>& path) {
  return path ? Value(zorl::core::utf8::lossy(path->string())) : Value(nullptr);
}

Value colour(const Rgb& rgb) { return agents::hex(rgb.r, rgb.g, rgb.b); }

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a shape is added. The last return covers a value outside the enumerators.
std::string_view hoop_shape(design::HoopShape shape) {
  switch (shape) {
    case design::HoopShape::Rect: return "rectangle";
    case design::HoopShape::Round: return "round";
    case design::HoopShape::Cap: return "cap";
  }
  return "rectangle";
}

// There is no catch-all case: a new alternative in the shape's variant fails to compile until it
// is given a word here. A path gets one of two words, depending on whether it is closed.
std::string_view kind_of(const design::Shape& shape) {
  return std::visit(zorl::core::Overload{
                        [](const design::Path& p) { return std::string_view(p.closed ? "outline" : "line"); },
                        [](const design::Area&) { return std::string_view("shape"); },
                        [](const design::Column&) { return std::string_view("column"); },
                        [](const design::Text&) { return std::string_view("lettering"); },
                        [](const design::Stitches&) { return std::string_view("stitches"); },
                    },
                    shape.as_variant());
}

// An object with no role set counts as sewn; a role of a kind other than `CutLine` reads as
// "reference".
std::string_view role_of(const design::EmbObject& object) {
  if (!object.role) return "sewn";
  return object.role->kind == design::RoleKind::CutLine ? "cut line" : "reference";
}

// An object's cached stitch points: their box and their number, in one pass. The box is
// the one `design::object_bbox` takes first, found here with plain comparisons instead of
// its call per point (a point that is not a number is passed over all the same), since the
// big designs hold hundreds of thousands of points.
struct Sewn {
  geom::BBox box;
  std::size_t points = 0;
};

Sewn sewn_of(const design::EmbObject& object) {
  Sewn out;
  // Without cached blocks the result is an empty box and 0 points. `objects_view` tells this apart
  // from blocks that are there but hold no points, by looking at `cached_blocks` again.
  if (!object.cached_blocks) return out;
  geom::BBox& b = out.box;
  for (const auto& block : *object.cached_blocks) {
    // Every cached point is counted, even one whose coordinates are not numbers and so leave the
    // box alone. The design view's "stitches" is counted from the plan's stitch records instead,
    // so the two need not add up.
    out.points += block.points.size();
    for (const geom::Pt& p : block.points) {
      // A comparison with NaN is false, so a bad x is skipped while a good y of the same point
      // still counts. These are separate tests, not else-ifs, because the first point has to set
      // both the minimum and the maximum.
      if (p.x < b.min.x) b.min.x = p.x;
      if (p.x > b.max.x) b.max.x = p.x;
      if (p.y < b.min.y) b.min.y = p.y;
      if (p.y > b.max.y) b.max.y = p.y;
    }
  }
  return out;
}

// Lower case of the tool's own name; the tool words are plain ASCII.
std::string tool_word(Tool tool) {
  std::string word(tool_name(tool));
  // Compares bytes instead of calling `tolower`, so the locale has no say: 'S' (83) becomes 83 -
  // 65 + 97 = 115, 's', and bytes outside A to Z stay as they are.
  std::ranges::transform(word, word.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return word;
}

// The design view leaves the shape out and the hoop view asks for it. "shape" is added between
// "name" and "width_mm" to keep the keys ascending.
Value hoop_of(const design::Hoop& hoop, bool with_shape) {
  Members out(4);
  out.add("height_mm", mm(hoop.height)).add("name", hoop.name);
  if (with_shape) out.add("shape", hoop_shape(hoop.shape));
  out.add("width_mm", mm(hoop.width));
  return out.take();
}

// The stitch settings an agent reads back after an edit: the common lengths (mm), the
// angle (degrees, NaN as null) and the underlay in the order it sews.
Value settings_of(const design::params::Params& p) {
  // Made as an array from the start, so an object without underlay reads as an empty list and not
  // as null.
  Value underlay = Value::array();
  for (const design::params::UnderlayLayer& layer : p.underlay) underlay.push_back(design::params::label(layer.kind));
  // Angles keep three decimals where lengths keep two: 45.1234 becomes 45123.4, then 45123, then
  // 45.123. An infinite angle gives null as well.
  const auto degrees = [](double v) { return std::isfinite(v) ? Value(std::round(v * 1000.0) / 1000.0) : Value(nullptr); };
  return Members(6)
      .add("angle_deg", degrees(p.angle))
      .add("pull_comp_mm", mm(p.pull_comp))
      .add("spacing_mm", mm(p.spacing))
      .add("stitch_len_mm", mm(p.stitch_len))
      .add("underlay", std::move(underlay))
      .add("width_mm", mm(p.width))
      .take();
}

// The stitch-plan figures, from one pass over the records.
struct PlanFigures {
  // Width, then height, in mm. A plan with no stitch or jump keeps these zeros.
  Value size = Value::array({0.0, 0.0});
  std::size_t stitches = 0;
  std::size_t trims = 0;
  std::size_t colour_changes = 0;
};

PlanFigures figures_of(const pattern::Pattern& plan) {
  PlanFigures out;
  // The limits start the wrong way round, lowest at the largest value and highest at the smallest,
  // so the first record that counts replaces all four.
  std::int32_t min_x = std::numeric_limits<std::int32_t>::max(), min_y = min_x;
  std::int32_t max_x = std::numeric_limits<std::int32_t>::min(), max_y = max_x;
  bool any = false;
  for (const pattern::Stitch& s : plan.stitches) {
    switch (s.cmd) {
      case pattern::Cmd::Stitch: ++out.stitches; break;
      // Inside the switch `continue` moves on to the next record and skips the box, while `break`
      // leaves only the switch and goes on to it. Trims, colour changes and the commands under
      // `default` therefore never stretch the size.
      case pattern::Cmd::Trim: ++out.trims; continue;
      case pattern::Cmd::ColorChange: ++out.colour_changes; continue;
      // A jump is counted in no figure, yet its position does widen the size.
      case pattern::Cmd::Jump: break;
      default: continue;
    }
    any = true;
    min_x = std::min(min_x, s.x);
    max_x = std::max(max_x, s.x);
    min_y = std::min(min_y, s.y);
    max_y = std::max(max_y, s.y);
  }
  // Without this test an empty plan would give the span between the starting limits, a huge
  // negative size.
  if (any) {
    // In 64 bits: the extent of two 32-bit coordinates can pass the 32-bit range.
    const auto span = [](std::int32_t lo, std::int32_t hi) {
      // Plan coordinates are tenths of a millimetre: from -250 to 250 is 500 units, or 50 mm.
      return static_cast<double>(static_cast<std::int64_t>(hi) - static_cast<std::int64_t>(lo)) / 10.0;
    };
    out.size = Value::array({mm(span(min_x, max_x)), mm(span(min_y, max_y))});
  }
  return out;
}

}  // namespace views_detail
}  // namespace

namespace agents {

// Each channel is padded to two digits, so the text is always seven characters long: 255, 8, 0
// gives "#ff0800".
std::string hex(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return fmt::format("#{:02x}{:02x}{:02x}", red, green, blue);
}

std::optional<double> round_mm(double mm) {
  if (!std::isfinite(mm)) return std::nullopt;
  const double rounded = std::round(mm * 100.0) / 100.0;
  // The multiplication can overflow although the input was finite: 1e307 times 100 is infinite,
  // and dividing it by 100 leaves it so.
  if (!std::isfinite(rounded)) return std::nullopt;
  return rounded;
}

std::size_t objects_limit(const zorl::core::json::Value& params) {
  if (!params.is_object()) return default_objects_limit;
  const auto it = params.find("limit");
  if (it == params.end()) return default_objects_limit;
  // Tested first because `is_number_integer` is true for unsigned numbers too; read as signed, a
  // value above the signed 64-bit range would come out wrong. The signed branch below serves
  // non-negative numbers that are stored as signed.
  if (it->is_number_unsigned()) return static_cast<std::size_t>(it->get<std::uint64_t>());
  if (it->is_number_integer()) {
    const std::int64_t v = it->get<std::int64_t>();
    // Converted to `std::size_t`, a negative number would turn into a huge limit, so -1 falls
    // through to the default of 200. Text and fractional numbers such as 50.0 end there too.
    if (v >= 0) return static_cast<std::size_t>(v);
  }
  return default_objects_limit;
}

// The names given here must match the ones `App::view` compares with: a view listed here without a
// branch there would be offered and then answered with an error.
std::vector<zorl::control::protocol::View> views() {
  using zorl::control::protocol::View;
  namespace schema = zorl::commands::schema;
  std::vector<View> out;
  out.push_back(View{.name = "design", .help = views_detail::design_help, .tool = true});
  out.push_back(View{.name = "objects", .help = views_detail::objects_help, .tool = true}.with_params(
      schema::Schema().prop("limit", schema::Integer{.min = 1, .max = views_detail::max_limit}, views_detail::limit_help)));
  out.push_back(View{.name = "hoop", .help = views_detail::hoop_help, .tool = true});
  return out;
}

}  // namespace agents

std::vector<zorl::control::protocol::View> App::views() const { return agents::views(); }

// Only the objects view reads `params`; the other two ignore them. An unknown name comes back as
// an error value and is not thrown.
zorl::control::protocol::Answer App::view(std::string_view name, const zorl::core::json::Value& params) {
  if (name == "design") return design_view(*this);
  if (name == "objects") return objects_view(*this, agents::objects_limit(params));
  if (name == "hoop") return hoop_view(*this);
  return std::unexpected(fmt::format("there's no view {}", zorl::control::protocol::short_name(name)));
}

// Reads the front plan as it stands and does not rebuild it. The plan's figures match the design's
// objects and threads only once the plan is up to date, which is what `agents::catch_up` sees to
// by ending with a rebuild.
zorl::control::protocol::Json design_view(const App& app) {
  using views_detail::Members;
  using views_detail::mm;
  using views_detail::Value;
  const Design& design = app.front.design;
  const views_detail::PlanFigures plan = views_detail::figures_of(app.front.plan);

  Value artwork = nullptr;
  if (design.backdrop) {
    // The image's own width on the fabric, and the width of what of it is sewn: the
    // auto-digitize sheet's finished width.
    artwork = Members(4)
                  .add("file", zorl::core::utf8::lossy(design.backdrop->path))
                  .add("finished_width_mm", mm(design::finished_width(*design.backdrop)))
                  .add("shown", design.backdrop->visible)
                  .add("width_mm", mm(design.backdrop->width_mm))
                  .take();
  }

  Value checks = Value::array();
  for (const diagnostics::Warning& w : app.front.warnings) {
    // The cap counts the checks listed, not those looked at, so skipped Info entries use up no
    // room. The list keeps the order of `warnings` and is not sorted by severity: an error that
    // comes after twenty listed checks is left out.
    if (checks.size() >= agents::max_listed_checks) break;
    if (w.severity == diagnostics::Severity::Info) continue;
    checks.push_back(Members(3)
                         .add("error", w.severity == diagnostics::Severity::Error)
                         .add("message", w.message)
                         .add("object", w.object ? Value(w.object->value) : Value(nullptr))
                         .take());
  }

  Value designs = Value::array();
  for (std::size_t p = 0; p < app.tab_count(); ++p) {
    const Doc* doc = app.doc_at(p);
    // A position without a document is skipped. "front" compares the tab position itself, so a
    // skipped one does not shift the mark.
    if (doc == nullptr) continue;
    designs.push_back(Members(4)
                          .add("front", p == app.front_index)
                          .add("name", doc->tab_name())
                          .add("path", views_detail::text_or_null(doc->path))
                          .add("saved", !doc->edited)
                          .take());
  }

  Value sewing = Value::array();
  // `colours` and `threads` of the plan are read side by side by block. Blocks are numbered from 1
  // but thread indexes from 0, so block 1 shows `colours[0]` and `threads[0]`; a block past the
  // end of `threads` gets null.
  for (std::size_t b = 0; b < app.front.plan.colours.size(); ++b) {
    const pattern::Colour& c = app.front.plan.colours[b];
    sewing.push_back(Members(4)
                         .add("block", b + 1)
                         .add("colour", views_detail::colour(c.rgb))
                         .add("name", c.name)
                         .add("thread", b < app.front.plan.threads.size() ? Value(app.front.plan.threads[b]) : Value(nullptr))
                         .take());
  }

  // One pass over the objects counts the users of every thread, instead of a pass for each thread.
  std::vector<std::size_t> users(design.threads.size(), 0);
  for (const design::EmbObject& o : design.objects) {
    // An object may name a thread index the design does not have. The test keeps the write inside
    // the vector, and such an object is counted under no thread.
    if (o.color.value < users.size()) ++users[o.color.value];
  }
  Value threads = Value::array();
  for (std::size_t t = 0; t < design.threads.size(); ++t) {
    const design::Thread& thread = design.threads[t];
    threads.push_back(Members(7)
                          .add("brand", thread.brand)
                          .add("code", thread.code)
                          .add("colour", views_detail::colour(thread.rgb))
                          .add("index", t)
                          .add("name", thread.name)
                          .add("needle", thread.needle)
                          .add("objects", users[t])
                          .take());
  }

  Value window = nullptr;
  // The windowless application has no window to describe, so the key stays null there.
  if (!app.headless) {
    window = Members(8)
                 .add("grid", app.show_grid)
                 .add("outlines", app.show_outlines)
                 .add("rulers", app.show_rulers)
                 .add("sew_out", app.front.sewout.held)
                 .add("snap", app.snap)
                 .add("stitches_shown", app.show_stitches)
                 .add("thread_shading", app.show_thread_shading)
                 .add("tool", views_detail::tool_word(app.tool))
                 .take();
  }

  // "digitizing" comes from `any_job`, so a job or an opening in any open document makes it true,
  // not just in the front one. The top "revision" is a number made from the document id and the
  // rebuild counter: id 3 and counter 5 give 3 * 2^40 + 5 = 3298534883333. The one inside "job" is
  // the design's own field.
  return Members(24)
      .add("artwork", std::move(artwork))
      .add("checks", std::move(checks))
      .add("colour_changes", plan.colour_changes)
      .add("designs", std::move(designs))
      .add("digitizing", agents::any_job(app))
      .add("hoop", views_detail::hoop_of(design.hoop, false))
      .add("job", Members(3)
                      .add("customer", design.info.customer)
                      .add("notes", design.info.notes)
                      .add("revision", design.info.revision)
                      .take())
      .add("name", design.name)
      .add("objects", design.objects.size())
      .add("path", views_detail::text_or_null(app.front.path))
      .add("revision", app.revision())
      .add("saved", !app.front.edited)
      .add("selected", app.front.selection.size())
      .add("sewing", std::move(sewing))
      .add("size_mm", plan.size)
      .add("stitches", plan.stitches)
      .add("stops", app.front.plan.pauses().size())
      .add("threads", std::move(threads))
      .add("trims", plan.trims)
      .add("units", app.library.units == production::Units::Inches ? "inches" : "mm")
      .add("window", std::move(window))
      .take();
}

zorl::control::protocol::Json objects_view(const App& app, std::size_t limit) {
  using views_detail::Members;
  using views_detail::mm;
  using views_detail::Sewn;
  using views_detail::Value;
  const Design& design = app.front.design;
  // Capped by the object count, so a very large limit neither reserves too much nor reads past the
  // end: 35 objects with a limit of 200 list 35.
  const std::size_t listed = std::min(limit, design.objects.size());
  // Looked up once per listed object: sorted, so a whole selection of thousands stays cheap.
  std::vector<ObjectId> chosen = app.front.selection;
  // Sorts a copy, which the binary search below depends on. The selection itself keeps its order,
  // and the "selected" list at the end is written from it.
  std::ranges::sort(chosen);

  Value objects = Value::array();
  objects.get_ref<Value::array_t&>().reserve(listed);
  for (std::size_t i = 0; i < listed; ++i) {
    const design::EmbObject& o = design.objects[i];
    const Sewn sewn = views_detail::sewn_of(o);
    // The stitches' box at all times: while an edited object's stitches are being made
    // again, the box the last plan gave it; only an object that never had any shows its outline's.
    geom::BBox box = sewn.box;
    // The last settled box is used only while there are no cached blocks. Blocks that exist but
    // hold no usable point go to the other branch and take the box from `object_bbox`, without a
    // look at the settled one.
    if (box.is_empty() && !o.cached_blocks) {
      const auto settled = app.front.settled_boxes.find(o.id.value);
      box = settled != app.front.settled_boxes.end() ? settled->second.box : design::object_bbox(o);
    } else if (box.is_empty()) {
      box = design::object_bbox(o);
    }
    const auto* text = std::get_if<design::Text>(&o.shape.as_variant());
    Members entry(14);
    Value bounds = nullptr;
    // The fallback box can be empty too; the object then has null bounds instead of four
    // meaningless numbers.
    if (!box.is_empty()) {
      bounds = Value::array();
      auto& corners = bounds.get_ref<Value::array_t&>();
      corners.reserve(4);
      // Left, top, right, bottom, with y pointing down, each rounded on its own.
      for (const double v : {box.min.x, box.min.y, box.max.x, box.max.y}) corners.push_back(mm(v));
    }
    // Ascending byte order puts "stitch_type" before "stitches", since '_' is 0x5F and 'e' is
    // 0x65.
    entry.add("bounds_mm", std::move(bounds))
        .add("group", o.group ? Value(*o.group) : Value(nullptr))
        .add("id", o.id.value)
        .add("kind", views_detail::kind_of(o.shape))
        .add("name", o.name)
        .add("role", views_detail::role_of(o))
        .add("selected", std::ranges::binary_search(chosen, o.id))
        .add("settings", views_detail::settings_of(o.params))
        .add("shown", o.visible)
        .add("stitch_type", design::style_label(o.style))
        .add("stitches", sewn.points);
    // Present for lettering alone; other kinds lack the key and do not carry a null. Its place
    // between "stitches" and "thread" keeps the order.
    if (text != nullptr) entry.add("text", text->lettering().text);
    entry.add("thread", o.color.value);
    objects.push_back(entry.take());
  }

  Value selected = Value::array();
  // The whole selection, whatever the limit, so an id here may belong to an object that is not
  // listed above.
  for (const ObjectId id : app.front.selection) selected.push_back(id.value);

  // "count" beside "listed" shows whether the list was cut: 1200 objects without a limit give a
  // count of 1200 and 200 listed.
  return Members(4)
      .add("count", design.objects.size())
      .add("listed", listed)
      .add("objects", std::move(objects))
      .add("selected", std::move(selected))
      .take();
}

zorl::control::protocol::Json hoop_view(const App& app) {
  using views_detail::Members;
  using views_detail::Value;
  const Design& design = app.front.design;

  Value formats = Value::array();
  // The list is part of what agents are told, whatever the writers gain later.
  for (const std::string_view ext : {"dst", "dsb", "pes", "pec", "exp", "jef", "svg"}) formats.push_back(ext);

  // Two formats appear and may differ: the one under "export" is what the application would write
  // now, the one under "machine" belongs to the chosen machine.
  return Members(4)
      .add("export", Members(5)
                         .add("dst_thread_colours", app.write_options().tc)
                         .add("format", formats::ext(app.export_format()))
                         .add("formats", std::move(formats))
                         .add("split_at_stops", app.split_at_stops)
                         .add("worksheet", app.worksheet)
                         .take())
      .add("fabric", Members(2).add("colour", views_detail::colour(design.fabric)).add("name", design.info.fabric).take())
      .add("hoop", views_detail::hoop_of(design.hoop, true))
      .add("machine", Members(4)
                          .add("format", formats::ext(app.machine().format))
                          .add("name", app.machine().label)
                          .add("needles", app.machine().needles)
                          .add("stitches_per_minute", app.machine().spm)
                          .take())
      .take();
}

}  // namespace tavelo::app
