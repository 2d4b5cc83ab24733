#include "project/project.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "design/design_json.hpp"
#include "project/legacy.hpp"
#include "zorl/product/files.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo::project {

using design::NodeKind;
using design::Text;
using design::default_threads;

namespace fs = std::filesystem;
namespace json = zorl::core::json;
namespace utf8 = zorl::core::utf8;

namespace {

constexpr std::string_view bom = "\xEF\xBB\xBF";

// The envelope's "version": a non-negative whole number, else 0. Wide numbers are kept
// whole so that 2^32 + 3 is refused as newer instead of wrapping round to 3.
struct EnvelopeVersion {
  std::uint64_t number = 0;
  std::string shown;  // set for a version too wide for any reader: the number as it was read
};

EnvelopeVersion envelope_version(json::Reader& in) {
  const json::ValueKind kind = in.kind();
  if (kind == json::ValueKind::Unsigned) return {in.unsigned_integer(), {}};
  if (kind == json::ValueKind::Integer) {
    const auto v = in.integer();
    return {v >= 0 ? static_cast<std::uint64_t>(v) : 0, {}};
  }
  // A whole number too wide for 64 bits (or written with an exponent) arrives as a
  // float. Counting it as 0 would open a newer file as an old one, so every whole
  // number beyond 32 bits is refused alike, however it is spelled.
  if (kind == json::ValueKind::Float) {
    const double d = in.number();
    if (std::isfinite(d) && std::trunc(d) == d && d >= 0x1p32) {
      // In plain digits while they stay readable (2^64 shows as 18446744073709551616).
      std::string shown;
      if (d < 1e21) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 0);
        shown.assign(buf, r.ptr);
      } else {
        json::write_number(shown, d);
      }
      return {std::numeric_limits<std::uint64_t>::max(), std::move(shown)};
    }
    return {};
  }
  in.skip();
  return {};
}

Error not_a_project(const std::string& why) { return Error("not a Tavelo project (" + why + ")"); }

constexpr ObjectId top_id{std::numeric_limits<std::uint64_t>::max()};

// n + 1 without wrapping round to 0.
ObjectId after(ObjectId n) { return n == top_id ? top_id : ObjectId{n.value + 1}; }

// The `next_id` of the repairs: above every id. Arrays and stage groups draw from the
// same counter as objects, so their ids count too: a new object must never take an id
// an array already has.
ObjectId raised_next_id(const Design& design) {
  ObjectId next = std::max(design.next_id, ObjectId{1});
  for (const auto& o : design.objects) next = std::max(next, after(o.id));
  for (const auto& a : design.arrays) next = std::max(next, after(a.id));
  for (const auto& g : design.stage_groups) next = std::max(next, after(g.id));
  return next;
}

Error ids_exhausted() {
  return Error("its ids have reached " + std::to_string(top_id.value) +
               ", the largest there is, so nothing new could be numbered");
}

// Whether the design, written by the storable writer, reads back as a load reads it.
// The repairs every loaded design gets, and the one state they cannot repair: an id at
// the very top leaves nothing to number the next object with.
Status repair(Design& design) {
  sanitize(design);
  if (design.next_id == top_id) return std::unexpected(ids_exhausted());
  return {};
}

// What reading the written text back would say, found on the design itself: the
// storable writer writes every record in the form its reader takes, so what remains
// are the reader's own refusals (which the forms check without writing), the nesting
// limit (measured by the writer) and the repairs' id limit.
Status reads_back(const Design& design, std::size_t written_depth) {
  if (written_depth > json::max_depth) {
    return fail_with("the JSON is nested more than " + std::to_string(json::max_depth) + " levels deep");
  }
  if (auto st = json::storable(design); !st) return st;
  // The loader repairs before it accepts, so the check does too: a design whose repairs
  // would exhaust the ids must not be written.
  if (raised_next_id(design) == top_id) return std::unexpected(ids_exhausted());
  return {};
}

// The envelope text of a design file or recovery copy, written straight from the
// design. What cannot be stored is made storable on the way out: a non-finite number is
// written as 0 (null would not read back into a number field) and text that is not
// UTF-8 gets U+FFFD. The written text is then read back the way a load reads it, so a
// save never reports success for a file that the loader would refuse.
Result<std::string> envelope_text(const Design& design, std::string_view app_version,
                                  const std::optional<std::string>& source, json::Layout layout) {
  std::string text;
  std::size_t depth = 0;
  try {
    json::Writer w(text, layout, json::NonFinite::Zero);
    w.begin_object();
    w.key("format");
    w.string(format_word);
    w.key("version");
    w.unsigned_integer(version_for(design));
    w.key("app");
    w.string(app_version);
    if (source) {
      w.key("source");
      w.string(*source);
    }
    w.key("design");
    json::stream_value(w, design);
    w.end_object();
    depth = w.deepest();
  } catch (const std::exception& e) {
    return fail_with(std::string("the design could not be turned into JSON (") + e.what() + ")");
  }
  if (auto back = reads_back(design, depth); !back) {
    return fail_with("the design could not be saved, since it would not read back (" + back.error().message + ")");
  }
  return text;
}

bool has_late_node(std::span<const Node> nodes) {
  return std::any_of(nodes.begin(), nodes.end(), [](const Node& n) {
    return n.kind == NodeKind::Curve || n.kind == NodeKind::Symmetric || n.kind == NodeKind::Tangent;
  });
}

// A node of a kind that version 3 did not have, in the shape's node lists or the guide.
bool needs_node_kinds(const EmbObject& o) {
  if (o.guide && has_late_node(*o.guide)) return true;
  const auto lists = o.shape.node_lists();
  return std::any_of(lists.begin(), lists.end(), [](const NodeListView& l) { return has_late_node(l.nodes); });
}

bool needs_9(const EmbObject& o) {
  const Params& p = o.params;
  if (p.small_text != params::SmallText::Off || p.push_start != 0.0 || p.push_end != 0.0) return true;
  if (const auto* t = std::get_if<Text>(&o.shape)) {
    const auto& glyphs = t->lettering().glyphs;
    return std::any_of(glyphs.begin(), glyphs.end(), [](const GlyphAdjust& g) {
      return g.width != 1.0 || g.kern != 0.0 || g.pull.has_value();
    });
  }
  return false;
}

bool needs_8(const EmbObject& o) {
  const Params& p = o.params;
  return !p.width_stops.empty() || p.auto_spacing.has_value() || !p.angle_lines.empty() || p.omit_last;
}

}  // namespace

// ---- the design file ----

std::uint32_t version_for(const Design& design) {
  const auto& objs = design.objects;
  const auto any = [&](auto pred) { return std::any_of(objs.begin(), objs.end(), pred); };
  if (any(needs_9)) return 9;
  if (any(needs_8)) return 8;
  if (any([](const EmbObject& o) { return o.params.rev != 0; })) return 7;
  if (any([](const EmbObject& o) { return o.params.merrow.has_value(); })) return 6;
  if (!design.arrays.empty() || !design.stage_groups.empty() ||
      any([](const EmbObject& o) { return o.stop_note.has_value(); })) {
    return 5;
  }
  if (any([](const EmbObject& o) { return o.link.has_value() || o.params.follow.has_value() || needs_node_kinds(o); })) {
    return 4;
  }
  return 3;
}

void sanitize(Design& design) {
  if (design.threads.empty()) design.threads = default_threads();

  design.next_id = raised_next_id(design);

  const std::size_t thread_count = design.threads.size();
  for (auto& o : design.objects) {
    if (o.color.value > thread_count - 1) o.color = ThreadIndex{thread_count - 1};
    if (o.params.blend && o.params.blend->value >= thread_count) o.params.blend.reset();
    o.params.validate();
    // Stitches shapes have no fallback and keep whatever style they carry.
    if (const auto fallback = fallback_style(o.shape)) {
      const auto allowed = allowed_styles(o.shape, o.link.has_value());
      if (std::find(allowed.begin(), allowed.end(), o.style) == allowed.end()) o.style = *fallback;
    }
    if (o.role) o.visible = false;
  }

  design.tidy_records();
}

Result<std::string> to_json(const Design& design, std::string_view app_version) {
  return envelope_text(design, app_version, std::nullopt, json::Layout::Pretty);
}

Status save(const Design& design, const fs::path& path, std::string_view app_version) {
  auto text = to_json(design, app_version);
  if (!text) return std::unexpected(text.error());
  return zorl::product::write_atomic(path, *text);
}

namespace {

// The envelope's members as a load reads them: the last of a repeated key counts.
struct Envelope {
  bool has_format = false;  // "format" is a string
  std::string format;
  EnvelopeVersion version;
  std::optional<std::string> source;
  bool has_design = false;
  Status design_read;
};

// Which members a pass over the envelope reads.
enum class Members : std::uint8_t { All, AllButDesign, DesignOnly };

// Reads the envelope at the cursor, the design with it unless `members` says otherwise.
// False when the value is not an object: a version-1 file.
bool read_envelope(json::Reader& in, Envelope& env, Design& design, json::Reader::Pass pass,
                   Members members = Members::All) {
  if (in.kind() != json::ValueKind::Object) return false;
  in.begin_object();
  std::string_view key;
  while (in.next_key(key)) {
    if (members == Members::DesignOnly && key != "design") {
      in.skip();
    } else if (members == Members::AllButDesign && key == "design") {
      env.has_design = true;
      in.skip();
    } else if (key == "format") {
      env.has_format = in.kind() == json::ValueKind::String;
      if (env.has_format) env.format = in.string();
    } else if (key == "version") {
      env.version = envelope_version(in);
    } else if (key == "source") {
      env.source.reset();
      if (in.kind() == json::ValueKind::String) env.source = std::string(in.string());
    } else if (key == "design") {
      env.has_design = true;
      design = Design{};
      env.design_read = json::read_value(in, design);
      // The record layer's sentence says what is wrong; the cursor says where.
      if (!env.design_read && pass == json::Reader::Pass::Exact) {
        if (const std::string at = in.where(); !at.empty())
          env.design_read = fail_with("at `" + at + "`: " + env.design_read.error().message);
      }
      // The quick pass cannot go on from a record it failed to read.
      if (!env.design_read && pass == json::Reader::Pass::Quick) return true;
    }
  }
  return true;
}

Result<Loaded> from_version_1(std::string_view text, const std::optional<std::string>& source) {
  auto old = json::from_document<project::V1Design>(text);
  if (!old) return std::unexpected(not_a_project(old.error().message));
  Loaded out;
  if (source) out.source = fs::path(*source);
  out.design = project::migrate(std::move(*old));
  out.format = 1;
  out.upgraded = true;
  return out;
}

constexpr std::string_view newer_words = "this project was saved by a newer Tavelo";

// The envelope's verdict, in the order a load checks: the format word, the version,
// the design.
Result<Loaded> from_envelope(Envelope& env, Design& design) {
  if (env.format != format_word) {
    std::string quoted;
    json::write_string(quoted, env.format);
    return fail_with("not a Tavelo project (format " + quoted + ")");
  }
  const std::uint64_t version = env.version.number;
  if (version > newest_version) {
    const std::string shown = env.version.shown.empty() ? std::to_string(version) : env.version.shown;
    return fail_with(std::string(newer_words) + " (format " + shown + "); update Tavelo to open it");
  }
  if (!env.has_design) return fail_with("the project has no design in it");
  if (!env.design_read) return fail_with("the project is damaged (" + env.design_read.error().message + ")");
  Loaded out;
  out.design = std::move(design);
  if (env.source) out.source = fs::path(*env.source);
  out.format = static_cast<std::uint32_t>(version);
  out.upgraded = version < written_from;
  return out;
}

// Reads the text straight into the design. The quick pass settles every file that
// loads and every envelope it could read to its end; the rest is read again by the
// exact pass, after the text's own faults are looked for, so that each message is the
// one a parse of the whole text would lead to.
Result<Loaded> read_design_file(std::string_view text) {
  {
    json::Reader quick(text, json::Duplicates::KeepLast, json::Reader::Pass::Quick);
    Envelope env;
    Design design;
    // Anything but an object is a version-1 file, whose reader checks the text itself.
    if (!read_envelope(quick, env, design, json::Reader::Pass::Quick)) return from_version_1(text, std::nullopt);
    if (env.design_read && quick.finish()) {
      if (!env.has_format) return from_version_1(text, env.source);
      return from_envelope(env, design);
    }
  }
  if (auto checked = json::check_text(text, json::Duplicates::KeepLast); !checked) {
    return std::unexpected(not_a_project(checked.error().message));
  }
  // The exact pass visits keys in byte order, so "design" comes before "format", and a
  // design that fails to read stops the cursor: the envelope's own members are read in
  // a pass of their own, so that a damaged design is not taken for a version-1 file.
  Envelope env;
  Design design;
  {
    json::Reader exact(text, json::Duplicates::KeepLast, json::Reader::Pass::Exact);
    read_envelope(exact, env, design, json::Reader::Pass::Exact, Members::AllButDesign);
  }
  if (!env.has_format) return from_version_1(text, env.source);
  if (env.has_design) {
    json::Reader exact(text, json::Duplicates::KeepLast, json::Reader::Pass::Exact);
    read_envelope(exact, env, design, json::Reader::Pass::Exact, Members::DesignOnly);
  }
  return from_envelope(env, design);
}

}  // namespace

Result<Loaded> from_json(std::string_view text) {
  if (text.starts_with(bom)) text.remove_prefix(bom.size());
  Result<Loaded> out;
  try {
    out = read_design_file(text);
    // A load that succeeds has seen every byte checked; only a failure asks.
    if (!out && !utf8::valid(text)) return fail_with("the file is not UTF-8 text");
    if (!out) return out;
    if (auto repaired = repair(out->design); !repaired) {
      return fail_with("the project is damaged (" + repaired.error().message + ")");
    }
  } catch (const std::bad_alloc&) {
    return fail_with("the file is too large to open with the memory available");
  }
  return out;
}

Result<Loaded> load(const fs::path& path) {
  using zorl::product::ReadFault;
  auto text = zorl::product::read_whole_file(path, max_file_bytes);
  if (!text) {
    switch (text.error().fault) {
      case ReadFault::NotRegular:
        return fail_with("the file is not a regular file");
      case ReadFault::TooLarge:
        return fail_with("the file is too large to be a Tavelo project");
      case ReadFault::Open:
      case ReadFault::Read:
        break;
    }
    return std::unexpected(text.error().error);
  }
  return from_json(*text);
}

// ---- recovery copies ----

fs::path recovery_dir(const fs::path& data_dir) { return data_dir / "Recovery"; }

bool valid_recovery_tag(std::string_view tag) {
  if (tag.empty() || tag.size() > 200 || tag.front() == '.') return false;
  return std::all_of(tag.begin(), tag.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

fs::path recovery_file(const fs::path& data_dir, std::string_view tag) {
  return recovery_dir(data_dir) / (std::string(tag) + ".tavel");
}

Status make_recovery_dir(const fs::path& data_dir) {
  const fs::path dir = recovery_dir(data_dir);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail_with(ec.message());
  // Set on the folder itself, never through a link, and only on one of this user's.
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0) return fail_with(std::error_code(errno, std::generic_category()).message());
  if (!S_ISDIR(st.st_mode)) return fail_with("the recovery folder " + utf8::lossy(dir.native()) + " is not a folder");
  if (st.st_uid != ::geteuid()) return fail_with("the recovery folder " + utf8::lossy(dir.native()) + " belongs to another user");
  if ((st.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) {
    return fail_with(std::error_code(errno, std::generic_category()).message());
  }
  return {};
}

Status write_recovery(const AppInfo& app, std::string_view tag, const Design& design,
                      const std::optional<fs::path>& source) {
  if (!valid_recovery_tag(tag)) {
    return fail_with("a recovery copy needs a plain file name of letters, digits, dots, hyphens and underscores");
  }
  if (auto made = make_recovery_dir(app.data_dir); !made) return made;
  std::optional<std::string> source_text;
  if (source) source_text = utf8::lossy(source->native());
  auto text = envelope_text(design, app.version, source_text, json::Layout::Compact);
  if (!text) return std::unexpected(text.error());
  // Whole designs: readable by their owner only, like the folder they are in.
  return zorl::product::write_atomic_private(recovery_file(app.data_dir, tag), *text);
}

void clear_recovery(const fs::path& data_dir, std::string_view tag) {
  if (!valid_recovery_tag(tag)) return;
  std::error_code ec;
  fs::remove(recovery_file(data_dir, tag), ec);
}

namespace {

// True when what follows the last dot is exactly "tavel" (same case). A leading dot
// starts a hidden name, not an extension, so ".tavel" alone does not count.
bool has_design_extension(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  return std::string_view(name).substr(dot + 1) == "tavel";
}

}  // namespace

std::vector<Recovered> read_recoveries(const AppInfo& app, std::vector<fs::path>* unreadable) {
  const fs::path dir = recovery_dir(app.data_dir);
  std::vector<fs::path> paths;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return {};
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    if (has_design_extension(p.filename().native())) paths.push_back(p);
  }
  // A listing that fails part way keeps what it found so far. Paths compare name by
  // name and each name byte by byte, so "a-2.tavel" sorts before "a.tavel" ('-' < '.').
  std::stable_sort(paths.begin(), paths.end());

  std::vector<Recovered> out;
  for (const auto& p : paths) {
    std::error_code tec;
    const auto written = fs::last_write_time(p, tec);
    if (tec) {
      if (unreadable != nullptr) unreadable->push_back(p);
      continue;
    }
    auto loaded = load(p);
    if (!loaded) {
      // Left in place for the person to rescue; the log says why it was not offered. A
      // copy that a newer version wrote is not damaged: it stays for that version.
      if (app.log) app.log("recovery copy " + utf8::lossy(p.native()) + " was not offered: " + loaded.error().message);
      if (unreadable != nullptr && !loaded.error().message.starts_with(newer_words)) unreadable->push_back(p);
      continue;
    }
    const auto sys = std::chrono::file_clock::to_sys(written);
    out.push_back(Recovered{p, std::move(*loaded), std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys)});
  }
  return out;
}

}  // namespace tavelo::project
