#include "zorl/ui/file_dialog.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "zorl/gui/layers.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/text.hpp"

namespace zorl::ui::file_dialog {

namespace fs = std::filesystem;
namespace m = theme::measure;
using theme::Tokens;

namespace {
namespace file_dialog_detail {

char fold_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case folded first, then byte order, so "b" and "B" keep one fixed order.
bool name_before(const Entry& a, const Entry& b) {
  const auto fa = [](char c) { return fold_ascii(c); };
  const bool folded_less = std::lexicographical_compare(
      a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), [&](char x, char y) { return fa(x) < fa(y); });
  const bool folded_more = std::lexicographical_compare(
      b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), [&](char x, char y) { return fa(x) < fa(y); });
  if (folded_less != folded_more) return folded_less;
  return a.name < b.name;
}

bool has_extension(std::string_view name, std::span<const std::string> extensions) {
  if (extensions.empty()) return true;
  const std::size_t dot = name.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = name.substr(dot + 1);
  return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& want) {
    return want.size() == ext.size() &&
           std::equal(ext.begin(), ext.end(), want.begin(), [](char x, char y) { return fold_ascii(x) == fold_ascii(y); });
  });
}

std::span<const std::string> filter_extensions(const State& s) {
  if (s.request.kind == Kind::Folder || s.filter >= s.request.filters.size()) return {};
  return s.request.filters[s.filter].extensions;
}

void refresh(State& s) {
  const auto key = std::make_pair(s.folder, s.filter);
  if (s.listed == key) return;
  s.listed = key;
  s.picked.clear();
  auto listed = list_entries(s.folder, filter_extensions(s), s.request.kind == Kind::Folder);
  if (listed) {
    s.entries = std::move(*listed);
    s.error.clear();
  } else {
    // Still a way out of a folder that cannot be read.
    s.entries.clear();
    if (s.folder.has_relative_path()) s.entries.push_back({"..", true});
    s.error = listed.error().message;
  }
}

bool can_answer(const State& s) {
  switch (s.request.kind) {
    case Kind::OpenOne:
    case Kind::OpenMany: return !s.picked.empty();
    case Kind::Save: return valid_save_name(s.name);
    case Kind::Folder: return true;
  }
  return false;
}

Answer answer_of(const State& s) {
  Answer a{Status::Chosen, {}};
  switch (s.request.kind) {
    case Kind::OpenOne:
    case Kind::OpenMany:
      for (const std::string& p : s.picked) a.paths.push_back(s.folder / p);
      break;
    case Kind::Save: a.paths.push_back(s.folder / s.name); break;
    case Kind::Folder: a.paths.push_back(s.folder); break;
  }
  return a;
}

std::string_view ok_text(Kind kind) {
  switch (kind) {
    case Kind::OpenOne:
    case Kind::OpenMany: return "Open";
    case Kind::Save: return "Save";
    case Kind::Folder: return "Choose";
  }
  return "Open";
}

// A click on a row: into a folder, up with "..", or a file picked.
void clicked(State& s, const Entry& e) {
  if (e.folder) {
    s.folder = e.name == ".." ? s.folder.parent_path() : s.folder / e.name;
    return;
  }
  switch (s.request.kind) {
    case Kind::OpenOne: s.picked = {e.name}; break;
    case Kind::OpenMany: {
      const auto at = std::find(s.picked.begin(), s.picked.end(), e.name);
      if (at != s.picked.end()) {
        s.picked.erase(at);
        break;
      }
      s.picked.push_back(e.name);
      // In the list's order, whatever order the clicks came in.
      std::vector<std::string> ordered;
      for (const Entry& x : s.entries) {
        if (std::find(s.picked.begin(), s.picked.end(), x.name) != s.picked.end()) ordered.push_back(x.name);
      }
      s.picked = std::move(ordered);
      break;
    }
    case Kind::Save: s.name = e.name; break;
    case Kind::Folder: break;
  }
}

constexpr float dialog_width = 460;
constexpr std::size_t rows_shown = 12;

}  // namespace file_dialog_detail
}  // namespace

core::Result<std::vector<Entry>> list_entries(const fs::path& folder, std::span<const std::string> extensions,
                                              bool folders_only) {
  using namespace file_dialog_detail;
  std::error_code ec;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return core::fail_with("Couldn't read this folder: " + ec.message());
  std::vector<Entry> folders, files;
  for (const fs::directory_iterator end; it != end && folders.size() + files.size() < most_entries; it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    std::error_code kind_ec;
    // A link to a folder is a folder to go into.
    if (it->is_directory(kind_ec)) {
      folders.push_back({std::move(name), true});
    } else if (!folders_only && has_extension(name, extensions)) {
      files.push_back({std::move(name), false});
    }
  }
  std::sort(folders.begin(), folders.end(), name_before);
  std::sort(files.begin(), files.end(), name_before);
  std::vector<Entry> out;
  out.reserve(folders.size() + files.size() + 1);
  if (folder.has_relative_path()) out.push_back({"..", true});
  out.insert(out.end(), folders.begin(), folders.end());
  out.insert(out.end(), files.begin(), files.end());
  return out;
}

bool valid_save_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

State start(Request request, fs::path folder) {
  State s;
  if (folder.empty()) {
    std::error_code ec;
    folder = fs::current_path(ec);
    if (ec) folder = "/";
  }
  // Relative folders would change meaning with the working folder; ".." needs a parent.
  std::error_code ec;
  fs::path absolute = fs::absolute(folder, ec);
  s.folder = ec ? folder : absolute.lexically_normal();
  if (s.folder.has_relative_path() && !s.folder.has_filename()) s.folder = s.folder.parent_path();
  s.name = request.save_name;
  s.request = std::move(request);
  return s;
}

Answer show(Region& ui, State& state) {
  using namespace file_dialog_detail;
  refresh(state);
  const Tokens t = Tokens::get();
  const float row = m::control_height(t);
  const float w = std::fmin(dialog_width, std::fmax(ui.available().width(), 0.0f));
  auto body = ui.child_at({ui.cursor(), {ui.cursor().x + w, ui.max_rect().max.y}}, gui::Layout::down(),
                          "zorl_file_dialog_body");
  Answer out;

  // The folder shown, shortened in the middle so both its start and its end show.
  const gui::Rect where = body->place({w, row});
  text::paint_text_aligned_elided(*body, where, state.folder.string(), body->style().font(gui::TextStyle::Body),
                                  t.form_ink, false, true);
  registry::publish_target("dialog:file:folder", where);

  std::optional<Entry> hit;
  gui::scroll_area(*body,
                   {.vertical = true,
                    .horizontal = false,
                    .id_salt = "zorl_file_dialog_list",
                    .max_height = row * static_cast<float>(rows_shown)},
                   [&](Region& list) {
                     // Rows close together, as a list and not a column of buttons.
                     list.style_mut().spacing.item_spacing.y = 1;
                     for (const Entry& e : state.entries) {
                       const bool picked = !e.folder && std::find(state.picked.begin(), state.picked.end(), e.name) !=
                                                            state.picked.end();
                       const std::string shown = e.folder && e.name != ".." ? e.name + "/" : e.name;
                       if (choice::list_picker(list, shown, shown, picked).clicked) hit = e;
                     }
                   });
  if (!state.error.empty()) {
    const gui::Rect note = body->place({w, row});
    text::paint_text_aligned_elided(*body, note, state.error, body->style().font(gui::TextStyle::Small), t.form_error,
                                    false, false);
  }

  if (state.request.kind != Kind::Folder && state.request.filters.size() > 1) {
    std::vector<std::string> labels;
    for (const auto& f : state.request.filters) labels.push_back(f.label);
    layout::row(*body, "Filter",
                [&](Region& in) { (void)fields::dropdown(in, "zorl_file_dialog_filter", state.filter, labels); });
  }
  if (state.request.kind == Kind::Save) {
    const gui::FontId font = body->style().font(gui::TextStyle::Body);
    layout::row(*body, "Name", [&](Region& in) {
      (void)fields::text_box(in, state.name, {.max_chars = 255, .font = font, .width = std::nullopt,
                                              .hint = "File name", .rows = 1});
    });
  }
  (void)body->place({w, m::space_8(t)});

  body->scope(gui::Layout::across(), [&](Region& buttons) {
    const std::string_view ok = ok_text(state.request.kind);
    bool ok_clicked = false;
    if (can_answer(state)) {
      ok_clicked = actions::primary_button(buttons, ok).clicked;
    } else {
      auto off = buttons.child(gui::Layout::across());
      off->disable();
      (void)actions::primary_button(*off, ok);
    }
    const Response cancel = actions::button(buttons, "Cancel", actions::ButtonKind::Secondary);
    registry::publish_target("dialog:button:Cancel", cancel.rect);
    if (cancel.clicked) {
      out = {Status::Cancelled, {}};
    } else if (ok_clicked) {
      out = answer_of(state);
    }
  });
  const gui::Rect used = body->used_rect();
  body.reset();
  (void)ui.allocate({w, used.height()}, gui::Sense::hover());

  if (out.status == Status::Waiting && hit) clicked(state, *hit);
  // A new folder or filter is listed now, so the state the caller sees matches it.
  if (out.status == Status::Waiting) refresh(state);
  return out;
}

Answer show_modal(gui::Context& ctx, State& state) {
  const Tokens t = Tokens::get();
  Answer out;
  const container::Container card = container::Container::make(ctx, container::ContainerKind::Dialog);
  container::FrameLook look = card.frame(ctx, t.dialog_body);
  const auto space = static_cast<std::int8_t>(std::clamp(std::round(m::space_12(t)), 0.0f, 127.0f));
  look.inner = {space, space, space, space};
  // Premultiplied black at three eighths: the window shows through, dimmed.
  const gui::Color backdrop{0, 0, 0, 96};
  const gui::ModalResponse modal =
      gui::modal(ctx, WidgetId::named("zorl_file_dialog"), backdrop, [&](Region& ui) {
        (void)container::show_frame_with(ui, WidgetId::named("zorl_file_dialog_card"), look,
                                         [&](Region& in) { out = show(in, state); });
      });
  // Escape cancels; a stray click beside the card does not throw the browsing away.
  if (out.status == Status::Waiting && modal.escape_pressed) out = {Status::Cancelled, {}};
  return out;
}

}  // namespace zorl::ui::file_dialog
