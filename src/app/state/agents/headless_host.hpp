// The host of the windowless application that serves agents over MCP: there is no window,
// so repaints go nowhere, no input ever arrives and no file panel can be shown. Textures
// are kept as records, so whatever the state draws into one can still be looked at, and
// the clock runs from the host's creation on the steady clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/state/core/host.hpp"

namespace tavelo::app {

class HeadlessHost final : public Host {
 public:
  // A texture as it was handed over.
  struct Texture {
    std::string name;
    TextureImage image;
  };

  HeadlessHost();

  void request_repaint() override {}
  void request_repaint_after(double) override {}
  Waker waker() override;
  double now() const override;
  std::optional<WidgetId> focused() const override { return focus_; }
  void set_focus(WidgetId id) override { focus_ = id; }
  void clear_focus() override { focus_.reset(); }
  const std::vector<input::Event>& events() const override { return no_events_; }
  std::uint8_t modifiers() const override { return 0; }
  bool pointer_down() const override { return false; }
  std::vector<std::filesystem::path> take_dropped_files() override { return {}; }
  bool close_requested() const override { return false; }
  void cancel_close() override {}
  void send_close() override {}
  void set_decorations(bool) override {}
  void set_title(std::string_view) override {}
  void copy_text(std::string_view) override {}
  TextureId load_texture(std::string_view name, const TextureImage& image) override;
  void free_texture(TextureId id) override { textures_.erase(id); }
  float zoom() const override { return zoom_; }
  void set_zoom(float factor) override { zoom_ = factor; }
  void set_keyboard_zoom(bool) override {}
  void publish(std::string_view, const Rect&) override {}
  // No panel can be shown: every ticket answers Unavailable, as an unknown one does.
  panel::Ticket open_panel(const panel::Request&) override { return ++last_ticket_; }
  panel::Answer poll_panel(panel::Ticket) override { return {panel::Status::Unavailable, {}}; }
  void drop_panel(panel::Ticket) override {}
  bool label_text_selected() const override { return false; }
  std::size_t take_plain_enter() override { return 0; }

  // The textures loaded and not freed, by id.
  const std::map<TextureId, Texture>& textures() const { return textures_; }

 private:
  std::chrono::steady_clock::time_point start_;
  std::vector<input::Event> no_events_;
  std::optional<WidgetId> focus_;
  std::map<TextureId, Texture> textures_;
  TextureId last_texture_ = 0;
  panel::Ticket last_ticket_ = 0;
  float zoom_ = 1.0f;
};

}  // namespace tavelo::app
