// Fuzz target of the SVG artwork import and the XML reader under it: any crash, hang,
// sanitizer report, change to the design on a failure, or an object that is not finite or
// not centred is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "check.hpp"
#include "design/design.hpp"
#include "design/paths/node_path.hpp"
#include "formats/svg/import.hpp"
#include "formats/svg/tree/xml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavelo;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The reader as the font import runs it: no document type declaration allowed.
  formats::svg::XmlLimits strict;
  strict.allow_doctype = false;
  if (const auto doc = formats::svg::read_xml(text, strict)) {
    for (std::size_t i = 0; i < doc->elements.size(); ++i) {
      const auto& e = doc->elements[i];
      check(e.end > i && e.end <= doc->elements.size());
      check(i == 0 ? e.parent == formats::svg::no_parent : e.parent < i);
    }
  }

  design::Design d = design::Design::make_default();
  const design::Design before = d;
  const auto result = formats::svg::import(std::span(data, size), d, size % 2 == 1, 100.0);
  if (!result) {
    check(!result.error().message.empty());
    check(d == before);
    return 0;
  }
  check(result->added > 0 && d.objects.size() == before.objects.size() + result->added);
  check(std::isfinite(result->width) && std::isfinite(result->height));
  // Centred on the hoop by the lines drawn: the node points lie inside a box centred at 0
  // that itself lies inside the lines' box (the import flattens before scaling, this
  // after, each within 0.01 of the curve).
  double node_lo = HUGE_VAL, node_hi = -HUGE_VAL, line_lo = HUGE_VAL, line_hi = -HUGE_VAL;
  for (std::size_t i = before.objects.size(); i < d.objects.size(); ++i) {
    const auto& o = d.objects[i];
    check(o.group == before.next_id.value);
    check(o.color.value < d.threads.size());
    for (const auto& p : o.shape.points()) check(std::isfinite(p.x) && std::isfinite(p.y));
    for (const design::NodeListView& list : o.shape.node_lists()) {
      for (const auto& n : list.nodes) {
        node_lo = std::fmin(node_lo, n.p.x);
        node_hi = std::fmax(node_hi, n.p.x);
      }
      for (const auto& p : design::paths::flatten(list.nodes, list.closed)) {
        line_lo = std::fmin(line_lo, p.x);
        line_hi = std::fmax(line_hi, p.x);
      }
    }
  }
  const double span = line_hi - line_lo;
  if (std::isfinite(span) && node_lo <= node_hi) {
    const double reach = std::fmax(-node_lo, node_hi);
    check(reach <= std::fmin(-line_lo, line_hi) + 0.02 + 1e-6 * std::fmax(1.0, span));
  }
  return 0;
}
