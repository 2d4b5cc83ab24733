// The reader of theme documents and the tables built from the built-in ones.
#include "zorl/theme/documents.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "detail.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::theme::files {
namespace {

using core::fail_with;
using core::json::Value;
using detail::member;

// Colour keys the shared documents carry for an application of another kind.
constexpr std::array<std::string_view, 110> upstream_only{
    "file_dim", "file_recovery_well", "file_background", "file_surface", "file_border", "file_image_tint",
    "file_rail", "file_rail_ink", "file_rail_hover", "file_primary", "file_primary_ink", "file_primary_border",
    "file_recovery", "file_recovery_ink", "file_recovery_border", "sel_face", "sel_edge", "sel_edge_rim",
    "hover_edge", "hover_edge_halo", "hover_edge_lit", "hover_feature_edge", "sel_profile", "sel_profile_edge",
    "hover_profile", "hover_profile_edge", "sel_vertex", "origin_plane", "origin_plane_edge", "origin_plane_hover",
    "origin_point", "axis_x", "axis_y", "axis_z", "principal_axis_1", "principal_axis_2", "principal_axis_3",
    "construction_plane", "construction_geom", "body", "body_edge", "isoparm", "manipulator", "joint_manipulator",
    "joint_axis", "preview_add", "preview_new", "preview_sketch", "preview_cut", "navigator_face",
    "navigator_border", "navigator_text", "navigator_hover", "grid", "grid_major", "body_selected", "sketch",
    "sketch_fixed", "sketch_halo", "sketch_locked", "sketch_conflict", "dimension", "dimension_driven",
    "sketch_point", "sketch_point_free", "section_cap", "profile_fill", "glyph_bg", "glyph_edge", "glyph_text",
    "rubber_band", "box_window", "box_crossing", "sketch_projected", "sketch_lost", "sketch_construction",
    "sketch_centerline", "sketch_group", "bend_up", "bend_down", "paper_white", "paper_ink", "paper_blueprint",
    "paper_blueprint_ink", "paper_prussian_blue", "paper_prussian_blue_ink", "paper_dark", "paper_dark_ink",
    "paper_lines", "paper_dark_lines", "interference", "comb_envelope", "comb_teeth", "continuity",
    "section_hatch", "surface_accent", "mesh_accent", "form_accent", "render_accent", "logo",
    "library_highlights", "icons.highlight", "icons.agent", "icons.marker_halo", "gizmo", "triad", "cube_face",
    "cube_border", "cube_text", "cube_hover"};

// Rebuilds the object instead of erasing during the walk, which could invalidate the iteration.
// The kept values are moved, not copied. The argument must already be a JSON object, since it is
// replaced by one.
void erase_keys(Value& object, auto&& drop) {
  Value kept = Value::object();
  for (auto& [key, value] : object.items()) {
    if (!drop(key)) kept[key] = std::move(value);
  }
  object = std::move(kept);
}

// Values of the wrong shape pass through untouched, so that the parsers can report them.
void tables(Value& v) {
  if (!v.is_object()) return;
  if (auto it = v.find("colors"); it != v.end() && it->is_object()) {
    erase_keys(*it, [](const std::string& key) {
      return std::find(upstream_only.begin(), upstream_only.end(), key) != upstream_only.end();
    });
  }
  if (auto it = v.find("radii"); it != v.end() && it->is_object()) {
    erase_keys(*it, [](const std::string& key) { return key == "sketch_mode_radius"; });
  }
}

// Checks run in a fixed order and the first failure is returned. read_builtin calls this only
// after finding `order` in the document, so doc is an object here.
core::Result<ThemeFile> read_document(const std::string& id, Value& doc) {
  const Value* format = member(doc, "format");
  if (!format || !format->is_string() || format->get_ref<const std::string&>() != "zorl-theme/1") {
    return fail_with("not a theme file: `format` must be \"zorl-theme/1\"");
  }
  const Value* name = member(doc, "name");
  // A view into doc's own string, so doc must not change while it is in use. A missing or
  // non-string name counts as empty and fails the length check below.
  const std::string_view trimmed = name && name->is_string() ? detail::trim(name->get_ref<const std::string&>()) : "";
  const std::size_t chars = core::utf8::count(trimmed);
  if (chars < 1 || chars > 80) return fail_with("`name` must be 1 to 80 characters");
  const Value* base = member(doc, "base");
  const std::string base_text = base && base->is_string() ? base->get<std::string>() : "";
  if (base_text != "dark" && base_text != "light") return fail_with("`base` must be \"dark\" or \"light\"");
  // A document without `requires` counts as level 1. Negative and fractional numbers are refused.
  std::uint64_t written = 1;
  if (const Value* level = member(doc, "requires")) {
    if (!level->is_number_unsigned()) return fail_with("`requires` must be a nonnegative integer");
    written = level->get<std::uint64_t>();
  }

  ThemeFile file;
  file.id = id;
  file.name = std::string(trimmed);
  file.base = base_text == "dark" ? ThemeBase::Dark : ThemeBase::Light;
  file.requires_level = written;
  auto layer = parse_layer(doc);
  if (!layer) return std::unexpected(layer.error());
  file.layer = std::move(*layer);
  // Lenient reading drops tabs that the installed table does not know, instead of failing the
  // whole theme.
  auto tabs = parse_tabs(member(doc, "tabs"), true);
  if (!tabs) return std::unexpected(tabs.error());
  file.tabs = std::move(*tabs);
  // Above level 3, options and overlays are not read and stay empty, while colours, radii,
  // borders, icon palette and tabs still load. requires_level keeps the written number.
  if (written <= 3) {
    const Value* options_value = member(doc, "options");
    auto options = parse_options(options_value);
    if (!options) return std::unexpected(options.error());
    file.accent_opt_out = accent_opt_out(options_value);
    // Accent use raises the recorded level to 3, even when the document wrote 1 or left the field
    // out.
    if (file.accent_opt_out || std::any_of(options->begin(), options->end(), [](const OptionDef& d) { return d.is_accent(); })) {
      file.requires_level = 3;
    }
    // Tests the written level, not the raised one: a document at level 1 with both an accent
    // option and an effect is still refused.
    if (written <= 1 && std::any_of(options->begin(), options->end(), [](const OptionDef& d) { return d.effect.has_value(); })) {
      return fail_with("option effects require `requires` of at least 2");
    }
    // Overlays are checked against the options, so this has to come before the options are moved
    // into the file.
    auto overlays = parse_overlays(member(doc, "overlays"), *options);
    if (!overlays) return std::unexpected(overlays.error());
    file.options = std::move(*options);
    file.overlays = std::move(*overlays);
  }
  return file;
}

}  // namespace

// Cleans the three places that can hold colour and radius tables: the document itself, its
// overlays and the swatches of its options. It must run before the layers are parsed, because
// parse_layer reports an unknown colour or radius as an error.
void skip_upstream_only(Value& document) {
  tables(document);
  if (!document.is_object()) return;
  if (auto it = document.find("overlays"); it != document.end() && it->is_array()) {
    for (Value& overlay : *it) tables(overlay);
  }
  if (auto it = document.find("options"); it != document.end() && it->is_array()) {
    for (Value& option : *it) {
      if (!option.is_object()) continue;
      if (auto swatches = option.find("swatches"); swatches != option.end() && swatches->is_array()) {
        for (Value& swatch : *swatches) tables(swatch);
      }
    }
  }
}

// All or nothing: the first bad document fails the whole list, with its id in the message. The
// result follows each document's `order`, not its place in the input.
core::Result<std::vector<ThemeFile>> read_builtin(const std::vector<Source>& documents) {
  std::vector<std::pair<std::uint64_t, ThemeFile>> read;
  std::set<std::string> ids;
  std::set<std::uint64_t> orders;
  for (const auto& [id, text] : documents) {
    if (id.empty() || !ids.insert(id).second) return fail_with("empty or duplicate theme id: " + id);
    // Checked before parsing, so that an oversized text costs no parse.
    if (text.size() > max_document_bytes) return fail_with(fmt::format("theme {} exceeds the file size limit", id));
    auto doc = core::json::parse(text, core::json::Duplicates::KeepLast);
    if (!doc) return fail_with(fmt::format("theme {}: {}", id, doc.error().message));
    const Value* order = doc->is_object() ? member(*doc, "order") : nullptr;
    if (!order || !order->is_number_unsigned()) {
      return fail_with(fmt::format("theme {}: order must be a nonnegative integer", id));
    }
    const auto n = order->get<std::uint64_t>();
    // Orders must be unique, which leaves no ties in the sort below: 20, 5 and 10 come out as 5,
    // 10 and 20.
    if (!orders.insert(n).second) return fail_with(fmt::format("theme {}: duplicate order {}", id, n));
    const Value* provenance = member(*doc, "provenance");
    // A provenance of nothing but white space counts as missing.
    if (!provenance || !provenance->is_string() || detail::trim(provenance->get_ref<const std::string&>()).empty()) {
      return fail_with(fmt::format("theme {}: missing provenance", id));
    }
    skip_upstream_only(*doc);
    auto file = read_document(id, *doc);
    if (!file) return fail_with(fmt::format("theme {}: {}", id, file.error().message));
    read.emplace_back(n, std::move(*file));
  }
  if (read.empty()) return fail_with("no built-in themes");
  std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ThemeFile> out;
  out.reserve(read.size());
  for (auto& [order, file] : read) out.push_back(std::move(file));
  return out;
}

// Gives a copy of a bare mode theme with only its id, name and base set here. The match is on the
// exact id, so "dark" is found and "Dark" is not.
std::optional<ThemeFile> mode_file(std::string_view name) {
  static const std::array<ThemeFile, 2> modes = [] {
    std::array<ThemeFile, 2> m;
    m[0].id = "dark";
    m[0].name = "Dark";
    m[0].base = ThemeBase::Dark;
    m[1].id = "light";
    m[1].name = "Light";
    m[1].base = ThemeBase::Light;
    return m;
  }();
  for (const auto& m : modes) {
    if (m.id == name) return m;
  }
  return std::nullopt;
}

// The first call fixes the list for the life of the process. Later calls change nothing and only
// tell whether their list equals the stored one. call_once also orders that single write before
// every comparison, so no lock is needed.
bool install_builtin(const std::vector<Source>& sources) {
  static std::once_flag once;
  static std::vector<Source> stored;
  std::call_once(once, [&] { stored = sources; });
  return stored == sources;
}

std::string slug(std::string_view name) {
  // Invalid bytes are replaced first, so that the loop below steps over well-formed characters.
  const std::string text = core::utf8::valid(name) ? std::string(name) : core::utf8::lossy(name);
  std::string out;
  // Adds a separator unless one is already there or nothing has been written yet, so a run
  // collapses into one dash and none can lead. "Solar  Flare 2!" gives "solar-flare-2".
  auto other = [&] {
    if (!out.empty() && out.back() != '-') out += '-';
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    core::utf8::next(text, pos);
    // Each character on its own, with the full lower-case mapping of the root locale
    // (which may give several characters).
    icu::UnicodeString one = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data() + start, static_cast<std::int32_t>(pos - start)));
    // The root locale keeps ids the same on every system; under Turkish rules "I" would not become
    // "i".
    one.toLower(icu::Locale::getRoot());
    std::string lower;
    one.toUTF8String(lower);
    // One character may lower to several, so each is judged on its own: U+0130 becomes "i" plus a
    // combining dot, which yields "i" and then a dash.
    for (std::size_t k = 0; k < lower.size();) {
      const std::size_t from = k;
      core::utf8::next(lower, k);
      const char c = lower[from];
      // Only single-byte characters can be kept, so accented letters act as separators: "Café
      // Noir" becomes "caf-noir".
      if (k - from == 1 && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
        out += c;
      } else {
        other();
      }
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  // A name with no usable character, such as "!!!", still gets a non-empty id.
  return out.empty() ? "theme" : out;
}

}  // namespace zorl::theme::files
