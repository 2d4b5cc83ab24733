// Fuzz target of the theme readers: JSON text read the way theme documents are (a
// repeated key keeps its last value), then the layer, border, icon palette and tab
// readers on it and on its members. A layer that is accepted must write back into a
// layer that reads the same; every colour it kept must read. A crash, hang, sanitizer
// report or a broken round trip is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "zorl/core/json.hpp"
#include "zorl/theme/files.hpp"

namespace json = zorl::core::json;
namespace files = zorl::theme::files;

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = json::parse(text, json::Duplicates::KeepLast);
  if (!value) return 0;
  read_parts(*value);
  if (value->is_object()) {
    for (const auto& [key, member] : value->items()) read_parts(member);
  }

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
