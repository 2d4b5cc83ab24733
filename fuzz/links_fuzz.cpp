// Fuzz target of the linked offsets of a loaded design: the input as a design file;
// what loads has its links refreshed until they settle, and is duplicated, cut and split
// by the shape operations. A crash, hang, sanitizer report, unbounded allocation, or a
// refresh that keeps recomputing (a cycle of links left in place) is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "project/project.hpp"
#include "lettering/lettering.hpp"
#include "ops/boolean.hpp"
#include "ops/duplicate.hpp"
#include "ops/offsets.hpp"
#include "ops/overlaps.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavelo;
  auto loaded = tavelo::project::from_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!loaded) return 0;
  design::Design& d = loaded->design;
  // Geometry work grows with the objects; a few dozen show every path through the code.
  if (d.objects.size() > 24) return 0;
  lettering::FontCache fonts([] { return std::vector<std::filesystem::path>{}; });

  std::vector<ObjectId> all;
  for (const auto& o : d.objects) all.push_back(o.id);
  // The first refresh stores keys (and breaks cycles); a chain of n links settles within
  // n more, since each refresh settles at least the next link of every chain.
  ops::refresh_links(d, fonts);
  bool settled = false;
  for (std::size_t round = 0; round <= d.objects.size() + 1 && !settled; ++round) {
    settled = ops::refresh_links(d, fonts).refreshed.empty();
  }
  check(settled);

  ops::duplicate(d, all, 1.5, -2.0);
  ops::remove_overlaps(d, all, 0.3);
  if (!d.objects.empty()) (void)ops::break_apart(d, d.objects.front().id);
  (void)ops::boolean(d, all, polyops::BoolOp::Union);
  ops::refresh_links(d, fonts);
  return 0;
}
