// Fuzz target of the theme readers: the document reader with resolution of what it
// accepts; then, on JSON text read the way theme documents are (a repeated key keeps
// its last value), the layer, border, icon palette, tab, option and overlay readers on
// it and on its members. A layer, option list or overlay list that is accepted must
// write back into one that reads the same; every colour a layer kept must read; the
// values in force and the accent choice of accepted options must come out without
// trouble. A crash, hang, sanitizer report or a broken round trip is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "check.hpp"
#include "zorl/core/json.hpp"
#include "zorl/theme/files.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/theme/options.hpp"

namespace json = zorl::core::json;
namespace files = zorl::theme::files;

namespace {

void read_parts(const json::Value& v) {
  static const zorl::theme::TabTable known{{{"a"}, {"sketch"}}};
  (void)files::parse_borders(v);
  (void)files::parse_icon_palette(v);
  (void)files::colors_of(v, 1);
  (void)files::colors_of(v, 3);
  for (bool lenient : {true, false}) {
    const auto tabs = files::parse_tabs(&v, lenient, known);
    if (tabs) {
      for (const auto& [tab, surfaces] : *tabs) {
        check(known.contains(tab));
        for (const auto& [surface, colour] : surfaces) check(files::color_for_key(colour.get()).has_value());
      }
    }
  }
  if (v.is_string()) (void)files::parse_color(v.get_ref<const std::string&>());
}

// Options and overlays: read, written, read again; then everything computed from them.
void read_options(const json::Value& doc) {
  const json::Value* options = doc.is_object() && doc.contains("options") ? &doc["options"] : &doc;
  const auto defs = files::parse_options(options);
  if (!defs) {
    check(!defs.error().message.empty());
    return;
  }
  const json::Value written = files::write_options(*defs);
  const auto again = files::parse_options(&written);
  check(again.has_value() && *again == *defs);

  files::ThemeFile theme;
  theme.id = "fuzz";
  theme.options = *defs;
  theme.accent_opt_out = files::accent_opt_out(options);
  theme.requires_level = 3;
  const json::Value* overlays = doc.is_object() && doc.contains("overlays") ? &doc["overlays"] : nullptr;
  if (const auto read = files::parse_overlays(overlays, *defs)) {
    const json::Value back = files::write_overlays(*read);
    const auto reread = files::parse_overlays(&back, *defs);
    check(reread.has_value() && *reread == *read);
    theme.overlays = *read;
  }
  const auto usable = files::usable_options(theme);
  files::OptionValues stored;
  for (const auto& def : usable) stored.emplace(def.id, def.default_value());
  stored.emplace("zzz", 1.0f);
  const auto effective = files::effective_values(theme, stored);
  check(effective.values.size() == usable.size());
  for (const auto& o : theme.overlays) (void)files::holds(o.when, usable, effective.values);
  (void)files::ordered_options(theme);
  (void)zorl::theme::options::tab_settings(theme, effective.values);
  zorl::theme::Tokens tokens = zorl::theme::Tokens::dark();
  zorl::theme::options::apply(theme, effective.values, tokens);
  if (const auto spec = files::accent_spec(theme)) {
    const auto it = effective.values.find("accent");
    if (it != effective.values.end()) {
      for (bool dark : {true, false}) (void)zorl::theme::accent_option::choose(*spec, it->second, tokens, dark);
    }
  }
}

}  // namespace

// The whole document reader, then resolution of what it accepts, with and without a tab.
void read_document(std::string_view text) {
  static const zorl::theme::TabTable known{{{"MODEL"}, {"SKETCH"}}};
  const auto files = files::read_builtin({{"fuzz", std::string(text)}});
  if (!files) {
    check(!files.error().message.empty());
    return;
  }
  check(files->size() == 1);
  const auto& file = files->front();
  (void)files::resolve(file);
  (void)files::resolve_for_tab(file, {{"tab_colours", true}, {"accent", 2.0f}}, "MODEL", known);
  (void)files::resolve_with(file, {{"accent", zorl::theme::accent_option::HueVividness{200, 40}}});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  read_document(text);
  const auto value = json::parse(text, json::Duplicates::KeepLast);
  if (!value) return 0;
  read_parts(*value);
  if (value->is_object()) {
    for (const auto& [key, member] : value->items()) read_parts(member);
  }

  read_options(*value);

  const auto layer = files::parse_layer(*value);
  if (!layer) {
    check(!layer.error().message.empty());
    return 0;
  }
  for (const auto& [key, colour] : layer->colors) check(files::color_for_key(colour.get()).has_value());
  for (const auto& [name, radius] : layer->radii) check(radius <= 32);
  json::Value borders = json::Value::object();
  for (const auto& [role, v] : layer->borders) borders[role] = v.get();
  check(files::parse_borders(borders).has_value());

  json::Value written = json::Value::object();
  files::write_layer(written, *layer);
  const auto again = files::parse_layer(written);
  check(again.has_value());
  check(*again == *layer);
  return 0;
}
