#include "autodigitize/build/made.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "zorl/product/crash.hpp"

namespace tavelo::autodigitize {

ThreadIndex thread_index(design::Design& design, const design::Thread& thread) {
  for (std::size_t i = 0; i < design.threads.size(); ++i) {
    const design::Thread& t = design.threads[i];
    if (t.rgb == thread.rgb && t.code == thread.code && t.name == thread.name) return ThreadIndex{i};
  }
  design.threads.push_back(thread);
  return ThreadIndex{design.threads.size() - 1};
}

design::EmbObject new_object(design::Design& design, design::Shape shape, design::params::Style style,
                             ThreadIndex thread) {
  const ObjectId id = design.add_with(std::move(shape), style, design::params::Params::for_style(style), thread);
  const auto it = std::find_if(design.objects.begin(), design.objects.end(),
                               [&](const design::EmbObject& o) { return o.id == id; });
  if (it == design.objects.end()) zorl::product::fail("a new object is missing from its design");
  design::EmbObject out = std::move(*it);
  design.objects.erase(it);
  return out;
}

}  // namespace tavelo::autodigitize
