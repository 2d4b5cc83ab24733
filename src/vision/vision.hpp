// Image understanding for the digitizer: the subject mask of an artwork (background
// removal) and the lines of text in it. Both need the operating system's vision service,
// which only the Mac has; elsewhere they fail with a sentence for the person.
#pragma once

#include <vector>

#include "image/image.hpp"
#include "base/result.hpp"
#include "vision/text/text.hpp"

namespace tavelo::vision {

// A grey mask of the image's size, 255 on the subject and 0 on the background.
Result<image::GreyImage> foreground(const image::RgbaImage& image);

// The lines of text found, in the service's order, corners in the image's pixels.
Result<std::vector<FoundText>> recognize_text(const image::RgbaImage& image);

}  // namespace tavelo::vision
