// A window that records what the state asked of it, for tests of the steps that do not
// draw: set its clock, events, focus and panel answers, run a step, read the record.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>

#include "app/state/core/host.hpp"

namespace tavelo::app {

class FakeHost final : public Host {
 public:
  // ---- what a test sets ----
  double clock = 0.0;
  std::vector<input::Event> frame_events;
  std::uint8_t held_modifiers = 0;
  bool button_down = false;
  std::vector<std::filesystem::path> dropped;
  bool close_asked = false;
  std::optional<WidgetId> focus;
  float zoom_factor = 1.0f;
  // The answer each panel gets, in order of opening; once used up a panel waits.
  std::vector<panel::Answer> panel_answers;
  bool label_selection = false;  // a label shows selected text
  // Makes the port a workflow script drives the window through; none: no script can.
  std::function<std::unique_ptr<zorl::workflow::port::Port>()> make_workflow_port;

  // ---- what the state did ----
  int repaints = 0;
  std::vector<double> repaints_after;
  std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);
  int focus_cleared = 0;
  int close_cancelled = 0;
  int closes_sent = 0;
  // The toolkit's close ends the window at the end of the frame, whatever is unsaved: no
  // close request follows that the state could still answer with a question.
  bool closed = false;
  std::optional<bool> decorations;
  std::string title;
  std::vector<std::string> copied;
  std::map<TextureId, std::string> textures;  // the live ones, by name
  std::vector<TextureId> freed;
  std::vector<std::uint64_t> documents_forgotten;  // ids, in order
  std::optional<bool> keyboard_zoom;
  std::vector<std::pair<std::string, Rect>> published;
  std::vector<panel::Request> panels_opened;
  std::vector<panel::Ticket> panels_dropped;
  std::size_t enters_taken = 0;

  void request_repaint() override { ++repaints; }
  void request_repaint_after(double seconds) override { repaints_after.push_back(seconds); }
  Waker waker() override;
  double now() const override { return clock; }
  std::optional<WidgetId> focused() const override { return focus; }
  void set_focus(WidgetId id) override { focus = id; }
  void clear_focus() override;
  const std::vector<input::Event>& events() const override { return frame_events; }
  std::uint8_t modifiers() const override { return held_modifiers; }
  bool pointer_down() const override { return button_down; }
  std::vector<std::filesystem::path> take_dropped_files() override;
  bool close_requested() const override { return close_asked; }
  void cancel_close() override;
  void send_close() override {
    ++closes_sent;
    closed = true;
  }
  void set_decorations(bool system_frame) override { decorations = system_frame; }
  void set_title(std::string_view text) override { title = std::string(text); }
  void copy_text(std::string_view text) override { copied.emplace_back(text); }
  TextureId load_texture(std::string_view name, const TextureImage& image) override;
  void free_texture(TextureId id) override;
  void forget_document(std::uint64_t doc_id) override { documents_forgotten.push_back(doc_id); }
  float zoom() const override { return zoom_factor; }
  void set_zoom(float factor) override { zoom_factor = factor; }
  void set_keyboard_zoom(bool on) override { keyboard_zoom = on; }
  void publish(std::string_view name, const Rect& rect) override { published.emplace_back(std::string(name), rect); }
  panel::Ticket open_panel(const panel::Request& request) override;
  panel::Answer poll_panel(panel::Ticket ticket) override;
  void drop_panel(panel::Ticket ticket) override;
  bool label_text_selected() const override { return label_selection; }
  std::size_t take_plain_enter() override;
  std::unique_ptr<zorl::workflow::port::Port> workflow_port() override {
    return make_workflow_port ? make_workflow_port() : nullptr;
  }

  // ---- screen staging ----
  bool dark = true;  // the look in effect
  std::vector<std::function<void(const TextureImage&)>> screenshots;  // asked for, in order
  std::vector<std::pair<std::string, std::string>> popups_opened;
  void request_screenshot(std::function<void(const TextureImage&)> done) override {
    screenshots.push_back(std::move(done));
  }
  bool dark_look() const override { return dark; }
  void open_popup(std::string_view base, std::string_view key) override {
    popups_opened.emplace_back(std::string(base), std::string(key));
  }

  // Starts a new frame: this frame's events and drops are forgotten.
  void next_frame(double at);

 private:
  TextureId next_texture_ = 1;
  std::map<panel::Ticket, std::size_t> panel_slots_;  // ticket -> index into panel_answers
};

}  // namespace tavelo::app
