// The body the design-file fuzz targets share: load the text as a design file; what
// loads must save, load again from the saved text, and save to the same text. A crash,
// hang, sanitizer report, unbounded allocation or a broken round trip is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "project/project.hpp"

namespace tavelo::fuzz {

inline constexpr std::string_view app_version = "0.0.0";

inline int load_and_resave(std::string_view text) {
  namespace project = tavelo::project;
  const auto loaded = project::from_json(text);
  if (!loaded) {
    check(!loaded.error().message.empty());
    return 0;
  }
  const auto saved = project::to_json(loaded->design, app_version);
  // A design that loaded must save: every repair the loader needs has already run.
  check(saved.has_value());
  const auto again = project::from_json(*saved);
  check(again.has_value());
  check(!again->upgraded && again->format == project::version_for(again->design));
  const auto resaved = project::to_json(again->design, app_version);
  check(resaved.has_value());
  check(*resaved == *saved);
  return 0;
}

}  // namespace tavelo::fuzz
