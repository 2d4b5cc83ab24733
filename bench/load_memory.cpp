// Peak resident memory of loading a large design file, in a process of its own so that
// nothing else the process did enters the high-water mark. bench/load_memory.sh makes the
// files and runs each case; run by hand:
//
//   build/bench/load_memory make-design 23000 big.tavel    a design of 23,000 paths (about 250 MB)
//   build/bench/load_memory make-unread big-unread.tavel   a small design and a 250 MB array under a key nobody reads
//   build/bench/load_memory load big.tavel                 load it
//   build/bench/load_memory resave big.tavel copy.tavel    load it and save it again
//   build/bench/load_memory make-dense 64 dense.tavel      a small design of 64 huge, very dense fills
//   build/bench/load_memory decode art.png                 decode an artwork image
//   build/bench/load_memory decode-within art.png 4000000  the same, reduced while decoded
//   build/bench/load_memory make-photo 10000 10000 art.jpg  a JPEG of photo-like content
//   build/bench/load_memory open-artwork art.png           open it as the window's artwork (headless)
//
// The load and resave cases print the file's size, the resident peak before the load (the
// program and its libraries) and after, and the growth over the file's size; the decode
// case the image's size, the peak before and after and the growth over its pixels.
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <stb_image_write.h>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/documents/artwork.hpp"
#include "image/image.hpp"
#include "design/design.hpp"
#include "sample_designs.hpp"
#include "production/library.hpp"
#include "project/project.hpp"
#include "zorl/product/files.hpp"

namespace {

using namespace tavelo;
using design::Design;
using design::Node;
using design::Style;
using geom::Pt;

constexpr std::string_view app_version = "0.0.0";

Design sample(int objects, int nodes) { return bench_designs::closed_paths(objects, nodes); }

long peak_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

int put(const std::string& text, const char* path) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out ? 0 : 1;
}

int usage() {
  std::fputs(
      "usage: load_memory make-design OBJECTS OUT | make-unread OUT | load FILE | resave FILE OUT |"
      " make-dense OBJECTS OUT | make-photo WIDTH HEIGHT OUT | decode IMAGE | decode-within IMAGE PIXELS |"
      " open-artwork IMAGE\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string_view what = argv[1];
  if (what == "make-design" && argc == 4) {
    return put(tavelo::project::to_json(sample(std::atoi(argv[2]), 50), app_version).value(), argv[3]);
  }
  if (what == "make-unread") {
    // Nested arrays, numbers, objects and strings, so that skipping meets every kind of value.
    std::string text = tavelo::project::to_json(sample(2, 50), app_version).value();
    std::string junk = "\n    \"unread\": [";
    junk.reserve(250u << 20);
    while (junk.size() < (250u << 20)) junk += "[1.25,-3e7,{\"k\":\"v\"}],";
    junk += "0],";
    const std::string body = "\"design\": {";
    text.insert(text.find(body) + body.size(), junk);
    return put(text, argv[2]);
  }
  if (what == "make-dense" && argc == 4) {
    // Squares of 600 mm, each at the finest tatami rows and shortest stitches: every one
    // alone holds more needle points than one object keeps.
    Design d = Design::make_default();
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
      const double x = -4800.0 + (i % 16) * 610.0, y = -2400.0 + (i / 16) * 610.0;
      design::Params p = design::Params::for_style(Style::Tatami);
      p.spacing = 0.0;
      p.stitch_len = 0.0;
      p.min_len = 0.0;
      p.validate();
      d.add_with(design::Area{{bench_designs::square(x, y, 600.0)}}, Style::Tatami, p, ThreadIndex{0});
    }
    return put(project::to_json(d, app_version).value(), argv[3]);
  }
  if (what == "make-photo" && argc == 5) {
    // Soft shades, waves and a little grain, so the DCT has the detail of a photograph to
    // code, at quality 90 (chroma subsampled).
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    std::uint32_t grain = 12345;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        grain = grain * 1664525u + 1013904223u;
        const int noise = static_cast<int>(grain >> 28) - 8;
        std::uint8_t* p =
            &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3];
        const double wave = std::sin(x * 0.013) * std::cos(y * 0.021);
        p[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / w + noise, 0, 255));
        p[1] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(128 + 100 * wave) + noise, 0, 255));
        p[2] = static_cast<std::uint8_t>(std::clamp(y * 255 / h - noise, 0, 255));
      }
    return stbi_write_jpg(argv[4], w, h, 3, rgb.data(), 90) ? 0 : 1;
  }
  if ((what == "decode" && argc == 3) || (what == "decode-within" && argc == 4)) {
    const long before = peak_kib();
    auto image = what == "decode" ? image::read_file(argv[2]) : [&]() -> tavelo::Result<image::RgbaImage> {
      auto bytes = zorl::product::read_whole_file(argv[2], image::max_file_bytes);
      if (!bytes) return tavelo::fail_with(bytes.error().error.message);
      const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
      return image::decode_within({data, bytes->size()}, std::strtoull(argv[3], nullptr, 10));
    }();
    if (!image) {
      std::fprintf(stderr, "decode failed: %s\n", image.error().message.c_str());
      return 1;
    }
    const long after = peak_kib();
    const double pixels = static_cast<double>(image->rgba.size());
    std::printf("%s %s: %u x %u, pixels %.1f MB, resident peak %.1f MB before, %.1f MB after, growth %.2f x the pixels\n",
                argv[1], std::filesystem::path(argv[2]).filename().c_str(), image->width, image->height, pixels / 1e6,
                static_cast<double>(before) * 1024 / 1e6, static_cast<double>(after) * 1024 / 1e6,
                static_cast<double>(after - before) * 1024 / pixels);
    return 0;
  }
  if (what == "open-artwork" && argc == 3) {
    // The window's open, on the state's fake window: decoded, placed, its texture taken.
    tavelo::app::FakeHost host;
    auto app = tavelo::app::App::with_library(host, tavelo::production::Library{});
    const long before = peak_kib();
    open_artwork(app, argv[2], host);
    const long after = peak_kib();
    if (!app.front.artwork) {
      std::fprintf(stderr, "open failed\n");
      return 1;
    }
    std::printf("open-artwork %s: held at %u x %u, resident peak %.1f MB before, %.1f MB after\n",
                std::filesystem::path(argv[2]).filename().c_str(), app.front.artwork->width(),
                app.front.artwork->height(), static_cast<double>(before) * 1024 / 1e6,
                static_cast<double>(after) * 1024 / 1e6);
    return 0;
  }
  if ((what == "load" && argc == 3) || (what == "resave" && argc == 4)) {
    const std::filesystem::path file = argv[2];
    const double bytes = static_cast<double>(std::filesystem::file_size(file));
    const long before = peak_kib();
    auto loaded = tavelo::project::load(file);
    if (!loaded) {
      std::fprintf(stderr, "load failed: %s\n", loaded.error().message.c_str());
      return 1;
    }
    if (what == "resave") {
      if (auto saved = tavelo::project::save(loaded->design, argv[3], app_version); !saved) {
        std::fprintf(stderr, "save failed: %s\n", saved.error().message.c_str());
        return 1;
      }
    }
    const long after = peak_kib();
    std::printf("%s %s: file %.1f MB, objects %zu, resident peak %.1f MB before, %.1f MB after, growth %.2f x the file\n",
                argv[1], file.filename().c_str(), bytes / 1e6, loaded->design.objects.size(),
                static_cast<double>(before) * 1024 / 1e6, static_cast<double>(after) * 1024 / 1e6,
                static_cast<double>(after - before) * 1024 / bytes);
    return 0;
  }
  return usage();
}
