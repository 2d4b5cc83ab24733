/*
 * Plays a window from plain fields: calls are logged or counted, and answers come from what a test
 * has set. Panels link the two, as a ticket from open_panel leads poll_panel to the answer at the
 * same position in the opening order.
 */
#include "app/state/core/fake_host.hpp"

namespace tavelo::app {

Waker FakeHost::waker() {
  // The closure shares ownership of the counter, so a waker can still be called after the host is
  // gone.
  return [count = wakes] { count->fetch_add(1, std::memory_order_relaxed); };
}

void FakeHost::clear_focus() {
  ++focus_cleared;
  focus.reset();
}

std::vector<std::filesystem::path> FakeHost::take_dropped_files() {
  auto out = std::move(dropped);
  // A moved-from vector has unspecified contents, so it is cleared explicitly.
  dropped.clear();
  return out;
}

void FakeHost::cancel_close() {
  ++close_cancelled;
  close_asked = false;
}

TextureId FakeHost::load_texture(std::string_view name, const TextureImage&) {
  const TextureId id = next_texture_++;
  textures.emplace(id, std::string(name));
  return id;
}

void FakeHost::free_texture(TextureId id) {
  textures.erase(id);
  freed.push_back(id);
}

panel::Ticket FakeHost::open_panel(const panel::Request& request) {
  panels_opened.push_back(request);
  // Tickets start at 1 while answers start at index 0; the log never shrinks here, so dropping a
  // panel does not free its ticket for reuse.
  const panel::Ticket ticket = panels_opened.size();
  panel_slots_.emplace(ticket, panels_opened.size() - 1);
  return ticket;
}

panel::Answer FakeHost::poll_panel(panel::Ticket ticket) {
  const auto found = panel_slots_.find(ticket);
  if (found == panel_slots_.end()) return panel::Answer{panel::Status::Unavailable, {}};
  if (found->second >= panel_answers.size()) return panel::Answer{};
  return panel_answers[found->second];
}

void FakeHost::drop_panel(panel::Ticket ticket) {
  panels_dropped.push_back(ticket);
  panel_slots_.erase(ticket);
}

std::size_t FakeHost::take_plain_enter() {
  const std::size_t before = frame_events.size();
  std::erase_if(frame_events, [](const input::Event& e) {
    const auto* key = std::get_if<input::Key>(&e);
    return key != nullptr && key->pressed && key->key == "Enter" && key->modifiers == 0;
  });
  const std::size_t taken = before - frame_events.size();
  enters_taken += taken;
  return taken;
}

void FakeHost::next_frame(double at) {
  clock = at;
  frame_events.clear();
  dropped.clear();
}

}  // namespace tavelo::app
