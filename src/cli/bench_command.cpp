#include "cli/bench_command.hpp"

#include <cmath>
#include <filesystem>
#include <numbers>

#include <fmt/format.h>
#include <stb_image_write.h>

#include "autodigitize/bench/bench.hpp"
#include "autodigitize/image/image.hpp"
#include "cli/cli.hpp"
#include "product/tavelo.hpp"
#include "vision/vision.hpp"

namespace tavelo {

Status bench_digitize(std::span<const std::string> args, std::FILE* out) {
  namespace bench = autodigitize::bench;
  bench::RunOptions options;
  options.cases_dir = args[1];
  options.out_dir = args[2];
  for (const std::string& r : arg_values(args, "--reference")) options.references.emplace_back(r);
  if (const auto baseline = arg_value(args, "--baseline")) options.baseline = *baseline;
  options.app_version = std::string(product().version);
  auto text = bench::run(options);
  if (!text) return std::unexpected(std::move(text.error()));
  const std::string report_path = (options.out_dir / "report.md").string();
  if (auto written = write_file(report_path, *text); !written) return written;
  fmt::print(out, "{}\n", *text);
  return {};
}

Status vision_command(std::span<const std::string> args, std::FILE* out) {
  auto image = autodigitize::image::read_file(std::filesystem::path(args[1]));
  if (!image) return std::unexpected(std::move(image.error()));
  fmt::print(out, "text recognition: {}, background removal: {}\n", "not available", "not available");
  auto found = vision::recognize_text(*image);
  if (!found) return std::unexpected(std::move(found.error()));
  for (const vision::FoundText& t : *found) {
    const geom::Pt c = t.centre();
    const geom::Pt a = t.corners[3], b = t.corners[2];
    const double angle = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / std::numbers::pi;
    fmt::print(out, "\"{}\" {:.0f}% at ({:.0f}, {:.0f}) px, {:.0f} px tall, {:.1f}\u00b0\n", t.text,
               double{t.confidence} * 100.0, c.x, c.y, t.height(), angle);
  }
  const auto mask_path = arg_value(args, "--mask");
  if (!mask_path) return {};
  auto mask = vision::foreground(*image);
  if (!mask) return std::unexpected(std::move(mask.error()));
  const std::string ext = file_extension(*mask_path);
  if (ext != "png" && ext != "PNG") return fail_with(fmt::format("unknown image format .{}", ext));
  std::string bytes;
  const auto sink = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  if (stbi_write_png_to_func(sink, &bytes, static_cast<int>(mask->width), static_cast<int>(mask->height), 1,
                             mask->grey.data(), static_cast<int>(mask->width)) == 0)
    return fail_with(fmt::format("could not encode the PNG image for {}", *mask_path));
  if (auto written = write_file(*mask_path, bytes); !written) return written;
  fmt::print(out, "mask \u2192 {}\n", *mask_path);
  return {};
}

}  // namespace tavelo
