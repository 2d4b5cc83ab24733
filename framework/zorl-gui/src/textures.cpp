/*
 * Keeps named pictures on a texture backend. Loading checks a picture's size and byte count,
 * uploads it and files the handle under its name. Textures that are replaced or freed only join a
 * waiting list, and after_render hands them to the backend, so it must run once drawing is done.
 * The recording backend keeps uploads in a map in place of a graphics card.
 */
#include "zorl/gui/textures.hpp"

#include <fmt/format.h>

namespace zorl::gui {

std::uint64_t RecordingTextures::upload(const ColorImage& image) {
  // The counter only goes up, so a released number is not given to a later upload.
  const std::uint64_t native = next_++;
  live_[native] = image;
  return native;
}

void RecordingTextures::release(std::uint64_t native) {
  // Only a number that was still live counts; releasing it twice adds one.
  if (live_.erase(native) > 0) ++released_;
}

TextureStore::TextureStore(std::shared_ptr<TextureBackend> backend) : backend_(std::move(backend)) {}

core::Result<TextureHandle> TextureStore::load(std::string_view name, const ColorImage& image) {
  if (image.width == 0 || image.height == 0) {
    return core::fail_with(fmt::format("the picture \"{}\" is empty", name));
  }
  const std::size_t limit = backend_->max_size();
  if (image.width > limit || image.height > limit) {
    return core::fail_with(fmt::format("the picture \"{}\" is {} by {} pixels, larger than the {} the graphics card takes",
                                       name, image.width, image.height, limit));
  }
  // Four bytes a pixel: a 2 by 3 picture must bring exactly 24.
  if (image.rgba.size() != image.width * image.height * 4) {
    return core::fail_with(fmt::format("the picture \"{}\" has {} bytes where {} by {} pixels need {}", name,
                                       image.rgba.size(), image.width, image.height, image.width * image.height * 4));
  }
  // A replaced texture may still be drawn by this frame: it goes after the render.
  if (const auto it = named_.find(name); it != named_.end()) pending_release_.push_back(it->second.native);
  const TextureHandle handle{backend_->upload(image)};
  // Overwrites the entry holding the old number, which is why that number was queued first.
  named_.insert_or_assign(std::string(name), handle);
  return handle;
}

std::optional<TextureHandle> TextureStore::find(std::string_view name) const {
  const auto it = named_.find(name);
  if (it == named_.end()) return std::nullopt;
  return it->second;
}

void TextureStore::free(std::string_view name) {
  const auto it = named_.find(name);
  if (it == named_.end()) return;
  // The name is gone at once, the texture itself only at after_render.
  pending_release_.push_back(it->second.native);
  named_.erase(it);
}

void TextureStore::after_render() {
  for (std::uint64_t native : pending_release_) backend_->release(native);
  pending_release_.clear();
}

}  // namespace zorl::gui
