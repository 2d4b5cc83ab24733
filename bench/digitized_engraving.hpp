// A real digitized design for the window benchmarks: the generated line engraving
// (tests/support/engraving.hpp) through the digitizer as line art 300 mm wide (about
// 1,100 objects and 170,000 stitches), twice side by side: about 2,200 objects and
// 340,000 stitches, with the shapes, overlaps and travel a synthetic grid of squares
// hides. Digitizing takes a while, so the engraving is kept as a file beside the
// benchmark program and made again only when the program is newer than the file (a
// rebuild may have changed the digitizer).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "autodigitize/digitize/digitize.hpp"
#include "design/design.hpp"
#include "support/engraving.hpp"
#include "project/project.hpp"

namespace bench_art {

// Where the design is kept: under the build directory, beside this program.
inline std::filesystem::path digitized_engraving_file(double width_mm) {
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  const std::filesystem::path dir = (failed ? std::filesystem::temp_directory_path() : self.parent_path()) / "made";
  return dir / ("engraving-line-art-" + std::to_string(static_cast<int>(width_mm)) + "mm.tavel");
}

// The engraving digitized as line art `width_mm` wide, from the kept file when it is
// current; none when digitizing fails.
inline std::optional<tavelo::design::Design> digitized_engraving(double width_mm = 300.0) {
  namespace fs = std::filesystem;
  const fs::path file = digitized_engraving_file(width_mm);
  std::error_code failed;
  const fs::path self = fs::read_symlink("/proc/self/exe", failed);
  const bool current = fs::exists(file) && (failed || fs::last_write_time(file) >= fs::last_write_time(self));
  if (current) {
    if (auto loaded = tavelo::project::load(file)) return std::move(loaded->design);
  }
  namespace ad = tavelo::autodigitize;
  ad::AutoOpts opts = ad::AutoOpts::for_preset(ad::Preset::LineArt);
  opts.width_mm = width_mm;
  ad::Progress go = [](float) { return true; };
  std::optional<ad::Digitized> made =
      ad::digitize(test_support::engraving(), opts, nullptr, tavelo::design::Design::make_default(), go);
  if (!made) return std::nullopt;
  made->design.name = "engraving";
  made->design.invalidate_all();
  fs::create_directories(file.parent_path(), failed);
  (void)tavelo::project::save(made->design, file, "bench");
  return std::move(made->design);
}

// Two engravings side by side, the second's objects after the first's in a hoop that
// holds both: the design the window benchmarks open.
inline std::optional<tavelo::design::Design> two_engravings(double width_mm = 300.0) {
  std::optional<tavelo::design::Design> one = digitized_engraving(width_mm);
  if (!one) return std::nullopt;
  tavelo::design::Design d = std::move(*one);
  const double shift = width_mm / 2.0 + 5.0;
  const std::size_t count = d.objects.size();
  for (std::size_t i = 0; i < count; ++i) {
    tavelo::design::EmbObject copy = d.objects[i];
    d.objects[i].translate(-shift, 0.0);
    copy.translate(shift, 0.0);
    copy.id = d.next_id;
    d.next_id = tavelo::ObjectId{d.next_id.value + 1};
    d.objects.push_back(std::move(copy));
  }
  d.invalidate_all();
  d.hoop = {"Bench 700 x 600", 2.0 * width_mm + 40.0, 600.0, tavelo::design::HoopShape::Rect};
  return d;
}

}  // namespace bench_art
