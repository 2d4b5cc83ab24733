/*
 * Backs a windowless host with a clock measured from its construction, a waker that does nothing,
 * and texture records stored under rising ids.
 */
#include "app/state/agents/headless_host.hpp"

namespace tavelo::app {

HeadlessHost::HeadlessHost() : start_(std::chrono::steady_clock::now()) {}

Waker HeadlessHost::waker() {
  return [] {};
}

double HeadlessHost::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

TextureId HeadlessHost::load_texture(std::string_view name, const TextureImage& image) {
  // Counting up first makes 1 the first id; freed ids aren't reused.
  const TextureId id = ++last_texture_;
  textures_.emplace(id, Texture{std::string(name), image});
  return id;
}

}  // namespace tavelo::app
