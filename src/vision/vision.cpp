#include "vision/vision.hpp"

namespace tavelo::vision {

// This build has no vision service; the callers pass the sentence on unchanged.
Result<image::GreyImage> foreground(const image::RgbaImage&) {
  return fail_with("background removal uses Apple's Vision, on a Mac");
}

Result<std::vector<FoundText>> recognize_text(const image::RgbaImage&) {
  return fail_with("text recognition uses Apple's Vision, on a Mac");
}

}  // namespace tavelo::vision
