// Textures by name: RGBA pictures handed to the renderer with linear filtering, refused
// above the largest size it takes, and freed only after the frame that last drew them
// has been rendered. The headless store records what it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/core/error.hpp"
#include "zorl/gui/image.hpp"

namespace zorl::gui {

// The renderer's own name of a texture; 0 is none.
struct TextureHandle {
  std::uint64_t native = 0;
  explicit operator bool() const { return native != 0; }
  friend bool operator==(const TextureHandle&, const TextureHandle&) = default;
};

// What a host's renderer does with textures.
class TextureBackend {
 public:
  virtual ~TextureBackend() = default;
  virtual std::uint64_t upload(const ColorImage& image) = 0;
  virtual void release(std::uint64_t native) = 0;
  // The largest width or height the renderer takes.
  virtual std::size_t max_size() const = 0;
};

// A backend with no renderer: numbers its textures and keeps what it was given.
class RecordingTextures final : public TextureBackend {
 public:
  explicit RecordingTextures(std::size_t max_size = 16384) : max_size_(max_size) {}
  std::uint64_t upload(const ColorImage& image) override;
  void release(std::uint64_t native) override;
  std::size_t max_size() const override { return max_size_; }

  // The live textures by native name.
  const std::map<std::uint64_t, ColorImage>& live() const { return live_; }
  std::size_t released() const { return released_; }

 private:
  std::size_t max_size_;
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, ColorImage> live_;
  std::size_t released_ = 0;
};

class TextureStore {
 public:
  explicit TextureStore(std::shared_ptr<TextureBackend> backend);

  // Loads or replaces the texture of a name. Refuses an empty picture, one whose bytes
  // do not match its size, and one wider or taller than the renderer takes.
  core::Result<TextureHandle> load(std::string_view name, const ColorImage& image);
  std::optional<TextureHandle> find(std::string_view name) const;
  // Forgets the name; the renderer's texture goes after this frame is rendered.
  void free(std::string_view name);

  // Hosts: after rendering a frame, releases what was freed during it.
  void after_render();
  TextureBackend& backend() { return *backend_; }

 private:
  std::shared_ptr<TextureBackend> backend_;
  std::map<std::string, TextureHandle, std::less<>> named_;
  std::vector<std::uint64_t> pending_release_;
};

}  // namespace zorl::gui
