/*
 * Runs as one straight sequence that ends at the first failure: read the image, print the service
 * line, list the texts, then write the mask if one was asked for. Output is printed along the way,
 * so lines already printed stay when a later step fails.
 */
#include "cli/vision_command.hpp"

#include <fmt/format.h>

#include "image/image.hpp"
#include "cli/cli.hpp"
#include "cli/icon.hpp"
#include "vision/vision.hpp"

namespace tavelo {

namespace {

// This build carries neither service (they need the Mac's vision framework); the calls
// below still run so that their own sentences reach the person.
constexpr std::string_view text_service = "not available";
constexpr std::string_view background_service = "not available";

}  // namespace

Status vision_command(std::span<const std::string> args, const std::string& image_path, std::FILE* out) {
  auto image = image::read_file(image_path);
  if (!image) return std::unexpected(std::move(image.error()));
  fmt::print(out, "text recognition: {}, background removal: {}\n", text_service, background_service);

  // Recognition runs before `--mask` is looked at, so its failure also means that no mask is
  // written.
  auto texts = vision::recognize_text(*image);
  if (!texts) return std::unexpected(std::move(texts.error()));
  for (const vision::FoundText& found : *texts) {
    // Confidence is scaled by 100 for display: 0.87 prints as 87%.
    const geom::Pt centre = found.centre();
    fmt::print(out, "\"{}\" {:.0f}% at ({:.0f}, {:.0f}) px, {:.0f} px tall, {:.1f}\u00b0\n", found.text,
               static_cast<double>(found.confidence) * 100.0, centre.x, centre.y, found.height(), found.angle());
  }

  const auto mask_path = arg_value(args, "--mask");
  if (!mask_path) return {};
  auto mask = vision::foreground(*image);
  if (!mask) return std::unexpected(std::move(mask.error()));
  if (auto written = encode_image(mask->grey, mask->width, mask->height, 1, *mask_path); !written) return written;
  fmt::print(out, "mask \u2192 {}\n", *mask_path);
  return {};
}

}  // namespace tavelo
