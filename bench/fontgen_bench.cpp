// The Ink/Stitch font import: a drawing of 1,000 glyph layers, once with 1,000 distinct
// letters and once with three letters drawn over and over (each label repeated), into a
// folder on disk (the system's temporary folder) and one in memory (/dev/shm). Each
// letter is a satin column and a stroke, so stitching it costs about as much as writing
// its two files.
//
// Beside them, the eight published Ink/Stitch fonts shared beside the repository
// (../shared/inkstitch-fonts, or under the folder TAVELO_SHARED_DIR names), one by one and
// all eight in a row; skipped where they are not there.
//
//   build/bench/fontgen_bench --benchmark_filter=Import
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>

#include "fontgen/fontgen.hpp"

namespace {

namespace fs = std::filesystem;
namespace fontgen = tavelo::fontgen;

// A letter from the Latin Extended and later blocks for every index, or one of three.
std::string letter(std::size_t i, std::size_t distinct) {
  const char32_t c = distinct == 3 ? U"ABC"[i % 3] : static_cast<char32_t>(0x100 + i % distinct);
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// An Ink/Stitch font folder: 100 mm over a 1000-unit view box, baseline and caps 70 mm
// apart, `layers` glyph layers over `distinct` letters.
void make_font(const fs::path& folder, std::size_t layers, std::size_t distinct) {
  fs::create_directories(folder);
  write_text(folder / "font.json", R"({"name": "Bench", "horiz_adv_x_space": 250})");
  std::string svg = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
     xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
     xmlns:inkstitch="http://inkstitch.org/namespace" width="100mm" height="100mm" viewBox="0 0 1000 1000">
  <sodipodi:namedview>
    <sodipodi:guide position="0,200" inkscape:label="baseline"/>
    <sodipodi:guide position="0,900" inkscape:label="caps"/>
  </sodipodi:namedview>
)";
  for (std::size_t i = 0; i < layers; ++i) {
    svg += R"(<g inkscape:groupmode="layer" inkscape:label="GlyphLayer-)" + letter(i, distinct) + R"(">)";
    svg += R"(<path inkstitch:satin_column="true" inkstitch:zigzag_spacing_mm="0.4"
      d="M 100,800 C 100,500 200,300 300,100 M 160,800 C 160,520 250,330 350,130"/>)";
    svg += R"(<path style="fill:none;stroke:#000" d="M 200,800 L 500,800 L 600,500"/></g>)";
    svg += "\n";
  }
  svg += "</svg>\n";
  write_text(folder / "ltr.svg", svg);
}

// Arguments: glyph layers, distinct letters, 1 to write into memory instead of on disk.
void BM_ImportInkstitch(benchmark::State& state) {
  const auto layers = static_cast<std::size_t>(state.range(0));
  const auto distinct = static_cast<std::size_t>(state.range(1));
  const bool in_memory = state.range(2) != 0;
  const fs::path base = in_memory ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path work = base / ("tavelo-fontgen-bench-" + std::to_string(::getpid()));
  std::error_code ec;
  if (in_memory && !fs::is_directory(base, ec)) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  make_font(work / "in", layers, distinct);
  std::size_t letters = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(work / "out", ec);
    state.ResumeTiming();
    const auto summary = fontgen::import_inkstitch(work / "in", work / "out");
    if (!summary) {
      state.SkipWithError(summary.error().message.c_str());
      break;
    }
    letters = summary->letters;
  }
  fs::remove_all(work, ec);
  state.counters["letters"] = static_cast<double>(letters);
}
BENCHMARK(BM_ImportInkstitch)
    ->ArgNames({"layers", "distinct", "memory"})
    ->Args({1000, 1000, 0})
    ->Args({1000, 1000, 1})
    ->Args({1000, 3, 0})
    ->Args({1000, 3, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The folder of the shared fonts; empty when it is not there.
fs::path shared_fonts() {
  const char* env = std::getenv("TAVELO_SHARED_DIR");
  const fs::path folder = fs::path(env != nullptr ? env : TAVELO_SOURCE_DIR "/../shared") / "inkstitch-fonts";
  std::error_code ec;
  return fs::is_directory(folder, ec) ? folder : fs::path();
}

constexpr std::array<const char*, 8> shared_names{"barstitch_regular", "cats",     "chopin",           "colorful",
                                                  "cyrillic",          "emilio_20_tartan", "magnolia_bicolor", "shojumaru"};

// Argument: the font's place in `shared_names`, or 8 for all eight in a row. Counters: the
// letters written, the cap height (mm) and, for one font, whether it came from the
// capitals (1) or the caps guide (0).
void BM_ImportSharedFont(benchmark::State& state) {
  const fs::path shared = shared_fonts();
  if (shared.empty()) {
    state.SkipWithError("no shared Ink/Stitch fonts beside the repository");
    return;
  }
  const auto which = static_cast<std::size_t>(state.range(0));
  const fs::path work = fs::temp_directory_path() / ("tavelo-inkstitch-bench-" + std::to_string(::getpid()));
  std::error_code ec;
  std::size_t letters = 0;
  double cap_height = 0;
  bool from_capitals = false;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(work, ec);
    state.ResumeTiming();
    letters = 0;
    for (std::size_t i = 0; i < shared_names.size(); ++i) {
      if (which < shared_names.size() && i != which) continue;
      const auto summary = fontgen::import_inkstitch(shared / shared_names[i], work / shared_names[i]);
      if (!summary) {
        state.SkipWithError((std::string(shared_names[i]) + ": " + summary.error().message).c_str());
        fs::remove_all(work, ec);
        return;
      }
      letters += summary->letters;
      cap_height = summary->cap_height_mm;
      from_capitals = summary->cap_height_from == fontgen::CapHeightFrom::Capitals;
    }
  }
  fs::remove_all(work, ec);
  state.SetLabel(which < shared_names.size() ? shared_names[which] : "all eight");
  state.counters["letters"] = static_cast<double>(letters);
  if (which < shared_names.size()) {
    state.counters["cap_mm"] = cap_height;
    state.counters["capitals"] = from_capitals ? 1 : 0;
  }
}
BENCHMARK(BM_ImportSharedFont)->ArgName("font")->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
