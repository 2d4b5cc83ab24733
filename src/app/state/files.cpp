// Opening design files into tabs, saving the front document, and the recent-files list.
#include <algorithm>
#include <fmt/format.h>

#include "app/state/app.hpp"
#include "project/project.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/product.hpp"

namespace tavelo::app {

namespace {
namespace files_detail {

constexpr std::size_t recent_limit = 10;

std::string path_text(const std::filesystem::path& path) { return zorl::core::utf8::lossy(path.string()); }

}  // namespace files_detail
}  // namespace

void App::open_project(const std::filesystem::path& path, Host& window) {
  if (const auto shown = tab_with_file(path)) {
    // Not read again, so unsaved changes in that tab are kept.
    switch_tab(*shown, window);
    toast(fmt::format("{} is already open", front.file_name()));
    return;
  }
  auto loaded = project::load(path);
  if (!loaded) {
    toast_err(fmt::format("Couldn't open the design: {}", loaded.error().message));
    return;
  }
  note_recent(path);
  show_in_tab(std::move(loaded->design), path, window);
  if (loaded->upgraded) {
    toast(fmt::format("Opened {} (upgraded from format {}; saving keeps the new format)", document_title(),
                      loaded->format));
  } else {
    toast(fmt::format("Opened {}", document_title()));
  }
}

void App::open_project_dialog(Host&) {
  pick_file([](App& app, Host& window, std::optional<std::filesystem::path> path) {
    if (path) app.open_project(*path, window);
  });
}

void App::save_project(bool save_as) {
  if (!save_as && front.path) {
    save_project_to(std::filesystem::path(*front.path));
    return;
  }
  // The panel answers on a later frame, when another tab may be in front: the answer
  // saves the document that asked, brought back to the front, or nothing once it closed.
  const std::uint64_t asking = front.id;
  save_file("Tavelo design", "tavel", front.design.name + ".tavel",
            [asking](App& app, Host& window, std::optional<std::filesystem::path> path) {
              if (!path) return;
              const auto position = app.position_of(asking);
              if (!position) return;
              app.switch_tab(*position, window);
              app.save_project_to(*path);
            });
}

void App::save_project_to(const std::filesystem::path& path) {
  std::uint32_t& revision = front.design.info.revision;
  ++revision;
  const std::string_view version = product != nullptr ? product->version : std::string_view{};
  const Status written = project::save(front.design, path, version);
  if (!written) {
    // The design stays as it was, so the next successful save takes the next number.
    --revision;
    toast_err(fmt::format("Couldn't save: {}", written.error().message));
    return;
  }
  note_recent(path);
  front.path = path;
  front.edited = false;
  if (!headless && data_dir) project::clear_recovery(*data_dir, front.recovery_tag(session_id));
  toast(fmt::format("Saved {} (revision {})", document_title(), revision));
}

void App::note_recent(const std::filesystem::path& path) {
  std::string text = files_detail::path_text(path);
  auto& recent = library.recent;
  std::erase(recent, text);
  recent.insert(recent.begin(), std::move(text));
  if (recent.size() > files_detail::recent_limit) recent.resize(files_detail::recent_limit);
  // The list in memory is what counts; a library that cannot be written says nothing here.
  (void)store_library();
}

void App::clear_recent() {
  library.recent.clear();
  (void)store_library();
}

Status App::store_library() const {
  if (product == nullptr) return {};
  return library.save(*product);
}

namespace menu {

std::string recent_label(std::string_view path) {
  const std::string name = zorl::core::utf8::lossy(std::filesystem::path(path).filename().string());
  return name.empty() ? std::string(path) : name;
}

}  // namespace menu

}  // namespace tavelo::app
