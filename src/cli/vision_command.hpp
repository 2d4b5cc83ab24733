// `tavelo vision <image> [--mask out.png]`: what the vision services make of an image.
#pragma once

#include <cstdio>
#include <span>
#include <string>

#include "base/result.hpp"

namespace tavelo {

// Decodes the image, prints which services exist, then each text found with its
// confidence, centre, height and angle; with `--mask` writes the subject mask as a grey
// image and names it. The services' failures end the command with their sentences.
Status vision_command(std::span<const std::string> args, const std::string& image_path, std::FILE* out);

}  // namespace tavelo
