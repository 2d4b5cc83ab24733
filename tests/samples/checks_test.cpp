#include "samples/fixtures.hpp"

#include <gtest/gtest.h>

#include <string>

#include "diagnostics/diagnostics.hpp"
#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::samples {
namespace {

// A sample shows what the program does well: opened, its checks page has nothing to warn
// of. A finding here is a fault in the stitches the sample makes, not in the sample.
TEST(SampleChecks, EverySampleOpensWithoutAWarning) {
  lettering::FontCache fonts;
  for (const Sample& sample : catalogue()) {
    SCOPED_TRACE(std::string(sample.id));
    std::optional<design::Design> d = build(sample.id, fonts);
    ASSERT_TRUE(d.has_value());
    const pattern::Pattern plan = stitch::plan_design(*d, fonts);
    for (const diagnostics::Warning& w : diagnostics::check(*d, plan, fonts))
      EXPECT_LT(w.severity, diagnostics::Severity::Warn) << w.message;
  }
}

}  // namespace
}  // namespace tavelo::samples
