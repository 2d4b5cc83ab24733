// The application's port to the window, over the toolkit's context: the one place where
// the state's plain records meet the toolkit's events, focus, viewport commands, textures
// and file panels.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/state/core/host.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/file_panel.hpp"
#include "zorl/ui/file_dialog.hpp"

namespace tavelo::app::shell {

// The toolkit's event as the state's plain record; none for what the state never reads
// (touches and accessibility requests).
std::optional<input::Event> plain_event(const zorl::gui::InputEvent& event);
std::uint8_t plain_modifiers(const zorl::gui::Modifiers& modifiers);

// The owner a document's panels are drawn under (`Context::owned_by`), so that what they
// keep goes when the document closes.
zorl::gui::WidgetId document_owner(std::uint64_t doc_id);

class GuiHost final : public Host {
 public:
  // `panels` are the ways file panels are shown, tried in order; none: the desktop portal,
  // then zenity.
  explicit GuiHost(zorl::gui::Context& ctx, std::vector<zorl::gui::file_panel::Backend> panels = {})
      : ctx_(&ctx), backends_(std::move(panels)) {}

  // Reads the frame's events again: at the start of a frame and before each step that
  // looks at what is left of them.
  void refresh();
  zorl::gui::Context& ctx() { return *ctx_; }

  void request_repaint() override { ctx_->request_repaint(); }
  void request_repaint_after(double seconds) override { ctx_->request_repaint_after(seconds); }
  Waker waker() override;
  double now() const override { return ctx_->time(); }

  std::optional<WidgetId> focused() const override;
  void set_focus(WidgetId id) override;
  void clear_focus() override { ctx_->clear_focus(); }

  const std::vector<input::Event>& events() const override { return events_; }
  std::uint8_t modifiers() const override { return plain_modifiers(ctx_->modifiers()); }
  bool pointer_down() const override;
  std::vector<std::filesystem::path> take_dropped_files() override;

  bool close_requested() const override { return ctx_->close_requested(); }
  void cancel_close() override;
  void send_close() override;
  void set_decorations(bool system_frame) override;
  void set_title(std::string_view title) override;

  void copy_text(std::string_view text) override { ctx_->copy_text(std::string(text)); }

  TextureId load_texture(std::string_view name, const TextureImage& image) override;
  void free_texture(TextureId id) override;
  void forget_document(std::uint64_t doc_id) override { ctx_->forget_owned(document_owner(doc_id)); }

  float zoom() const override { return ctx_->zoom_factor(); }
  void set_zoom(float factor) override { ctx_->set_zoom_factor(factor); }
  void set_keyboard_zoom(bool on) override { keyboard_zoom_ = on; }
  bool keyboard_zoom() const { return keyboard_zoom_; }

  void publish(std::string_view name, const Rect& rect) override;

  panel::Ticket open_panel(const panel::Request& request) override;
  panel::Answer poll_panel(panel::Ticket ticket) override;
  void drop_panel(panel::Ticket ticket) override;
  // Defined with the shell's key glue (keys.cpp).
  bool label_text_selected() const override;
  std::size_t take_plain_enter() override;
  std::unique_ptr<zorl::workflow::port::Port> workflow_port() override;
  // Where no desktop panel could be shown, the window's own file dialog stands in: the
  // frame draws the oldest one waiting, over everything else.
  void show_file_dialogs();
  bool file_dialog_open() const;

  // ---- screen staging ----
  void request_screenshot(std::function<void(const TextureImage&)> done) override;
  bool dark_look() const override;
  void open_popup(std::string_view base, std::string_view key) override;
  // Hands the picture that came with this frame to the requests of earlier frames.
  void deliver_screenshots();

 private:
  struct Shot {
    std::uint64_t pass = 0;  // the frame that asked
    std::function<void(const TextureImage&)> done;
  };
  std::vector<Shot> shots_;

  struct PanelSlot {
    zorl::gui::file_panel::Pending pending;
    zorl::gui::file_panel::Request request;
    std::optional<zorl::ui::file_dialog::State> dialog;
    std::optional<panel::Answer> answer;  // the dialog's, once given
    std::filesystem::path folder;         // the front design's folder, when it has one
    std::string place;                    // the kind of file, for the last folder used
  };
  // The window's own dialog for the slot, in the design's folder, else the last one used
  // for its kind of file, else the home folder.
  void open_own_dialog(PanelSlot& slot);
  // A chosen file's folder becomes the last one used for its kind, kept with the window.
  void remember_folder(const PanelSlot& slot, const panel::Answer& answer);

  zorl::gui::Context* ctx_;
  std::vector<input::Event> events_;
  std::uint64_t dropped_pass_ = 0;  // the frame whose dropped files were taken
  std::map<TextureId, std::string> textures_;
  std::vector<zorl::gui::file_panel::Backend> backends_;
  std::map<panel::Ticket, PanelSlot> panels_;
  panel::Ticket next_ticket_ = 1;
  bool keyboard_zoom_ = true;
};

}  // namespace tavelo::app::shell
