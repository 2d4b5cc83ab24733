// The side files handed to production with a machine file: the printable worksheet, the
// cut-line drawing for precut applique and patch parts, and the preview picture. Each
// comes as a writer that takes a path and an action that asks for it first.
#include "app/state/production/worksheet.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <thread>
#include <fmt/format.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb_image_write.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/export.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/documents/files.hpp"
#include "formats/cut_lines.hpp"
#include "preview/preview.hpp"
#include "worksheet/worksheet.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/files.hpp"
#include "production/production.hpp"

// POSIX leaves this declaration to the program. start_opener passes it on, so the opener runs with
// this process's environment, including the variables that name the display.
extern char** environ;

namespace tavelo::app {

// Returns the slot itself, so a caller can assign to it. While it is empty, export_worksheet falls
// back to open_with_default_program.
OpenExternally& open_externally(App& app) { return app.slots.get<OpenExternally>(); }

namespace fs = std::filesystem;

namespace {
namespace sheet_detail {

// The preview picture's scale: sharp enough to print at the size it sews.
constexpr float preview_pixels_per_mm = 12.0f;
// On stb's scale of 1 to 100.
constexpr int jpeg_quality = 92;

// Owns one set of spawn file actions. They are destroyed only if their initialisation worked, and
// copying is barred because two owners would destroy the same set twice.
struct SpawnActions {
  posix_spawn_file_actions_t actions{};
  bool ready = false;
  SpawnActions() { ready = posix_spawn_file_actions_init(&actions) == 0; }
  ~SpawnActions() {
    if (ready) posix_spawn_file_actions_destroy(&actions);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};

// The extension without its dot, folded to lower case.
std::string extension_of(const fs::path& path) {
  // "Rose.PNG" gives "png". A name without an extension gives an empty text, for which
  // encode_preview_image has its own message.
  std::string ext = zorl::core::utf8::lossy(path.extension().string());
  if (!ext.empty() && ext.front() == '.') ext.erase(ext.begin());
  return zorl::core::ascii_lower(ext);
}

// Runs `then` with the chosen path once the asking document is in front again; nothing
// when the panel was cancelled or that document closed meanwhile.
auto for_asking(std::uint64_t asking, std::function<void(App&, const fs::path&)> then) {
  // The document is remembered by id, since its tab may move or close while the panel is open.
  return [asking, then = std::move(then)](App& app, Host& window, std::optional<fs::path> path) {
    if (!path) return;
    const auto position = app.position_of(asking);
    if (!position) return;
    // Has to come before `then`, because the writers work on whichever document is in front.
    switch_tab(app, *position, window);
    then(app, *path);
  };
}

}  // namespace sheet_detail
}  // namespace

// Does not rebuild: the caller passes a pattern that already matches the front design, as
// write_worksheet does.
Status write_sheet_for(const App& app, const fs::path& path, std::string_view machine_file,
                       const pattern::Pattern& pattern, std::optional<std::string_view> note) {
  const worksheet::Sheet sheet = worksheet::make_sheet(
      app.front.design, pattern,
      {.machine = app.machine(),
       .loaded = app.library.needles,
       .units = app.library.units == production::Units::Inches ? worksheet::Units::Inches : worksheet::Units::Millimetres,
       .machine_file = machine_file,
       .note = note,
       .clock = {}});
  return zorl::product::write_atomic(path, sheet.html);
}

// True means that the opener was started, not that it managed to open anything. The argument is
// taken by value because argv needs writable characters that last until the spawn returns.
bool start_opener(std::string argument) {
  std::string program = "xdg-open";
  // No shell is involved, so a path with spaces or quotes arrives as one argument. The null
  // pointer ends the list.
  char* argv[] = {program.data(), argument.data(), nullptr};
  sheet_detail::SpawnActions files;
  // The opener reads from /dev/null, so it can't take input from the terminal this program was
  // started in. The test of `ready` comes first because actions can't be added to a set that
  // failed to initialise.
  if (!files.ready || posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0)
    return false;
  pid_t pid = -1;
  // Looks the program up on PATH. The result is an error number, zero on success, and not -1 with
  // errno.
  if (posix_spawnp(&pid, program.c_str(), &files.actions, nullptr, argv, environ) != 0) return false;
  // The opener may run as long as the browser does; a thread that holds nothing but the
  // process id collects it, so no finished opener stays behind as a zombie.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait, which is then taken up again; any other failure ends the
    // loop and the thread.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

void open_with_default_program(const fs::path& path) {
  // Absolute, so that no file name can be read as one of the opener's options.
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) return;
  (void)start_opener(absolute.string());
}

Result<std::vector<std::uint8_t>> encode_preview_image(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                       std::uint32_t height, std::string_view extension) {
  const std::string ext = zorl::core::ascii_lower(extension);
  // stb takes its sizes as int, so the byte count has to fit one: 20000 × 30000 × 4 is
  // 2,400,000,000, above INT_MAX, and is refused. The buffer may be longer than the picture needs
  // but not shorter.
  if (width == 0 || height == 0 || std::uint64_t{width} * height * 4 > INT_MAX ||
      rgba.size() < std::size_t{width} * height * 4)
    return fail_with(fmt::format("a {} × {} pixel picture can't be encoded", width, height));
  std::vector<std::uint8_t> out;
  // stb delivers the file in pieces, so each call appends. The lambda captures nothing, as it must
  // convert to a plain function pointer, and reaches `out` through the context.
  const auto sink = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
  };
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  int ok = 0;
  if (ext == "png") {
    // Only the PNG writer takes a row stride; the others expect the rows packed without gaps, so
    // `rgba` must be laid out that way.
    ok = stbi_write_png_to_func(sink, &out, w, h, 4, rgba.data(), w * 4);
  } else if (ext == "bmp") {
    ok = stbi_write_bmp_to_func(sink, &out, w, h, 4, rgba.data());
  } else if (ext == "tga") {
    ok = stbi_write_tga_to_func(sink, &out, w, h, 4, rgba.data());
  } else if (ext == "jpg" || ext == "jpeg") {
    // JPEG has no transparency: stb leaves the alpha out and writes each pixel's colour as it
    // stands.
    ok = stbi_write_jpg_to_func(sink, &out, w, h, 4, rgba.data(), sheet_detail::jpeg_quality);
  } else {
    return fail_with(ext.empty() ? std::string("the file name has no image extension")
                                 : fmt::format("\".{}\" is not an image format Tavelo writes", ext));
  }
  // `out` may already hold part of a file here, and it is dropped with the error.
  if (ok == 0) return fail_with("the picture could not be encoded");
  return out;
}

Status write_worksheet(App& app, const fs::path& path, std::string_view machine_file) {
  // The plan is read after this, so the sheet describes the design with its latest edits.
  app.rebuild();
  return write_sheet_for(app, path, machine_file, app.front.plan, std::nullopt);
}

void export_worksheet(App& state) {
  // The rest runs once a path has been chosen, so the lambda uses the app it is handed, with the
  // asking document in front again. A stem of "rose" proposes "rose.worksheet.html".
  save_file(state, "Worksheet (HTML)", "html", fmt::format("{}.worksheet.html", proposed_stem(state)),
            sheet_detail::for_asking(state.front.id, [](App& app, const fs::path& path) {
              // The file the person is expected to export, also when none was written yet.
              const std::string machine_file = fmt::format("{}.{}", proposed_stem(app),
                                                           formats::ext(app.export_format()));
              // Returning here keeps the browser from being sent to a file that wasn't written.
              if (const Status made = write_worksheet(app, path, machine_file); !made) {
                app.toast_err(fmt::format("Couldn't save the worksheet: {}", made.error().message));
                return;
              }
              if (open_externally(app)) {
                open_externally(app)(path);
              } else {
                open_with_default_program(path);
              }
              app.toast("Saved the worksheet; it opens in your browser to print");
            }));
}

void write_cut_lines(App& app, const fs::path& path, std::span<const ObjectId> ids) {
  const std::string svg = formats::cut_lines(app.front.design, ids);
  if (const Status written = zorl::product::write_atomic(path, svg); !written) {
    app.toast_err(fmt::format("Couldn't save: {}", written.error().message));
    return;
  }
  // The count is of the ids passed in: 1 gives "1 shape", 3 gives "3 shapes".
  app.toast(fmt::format("Saved cutting lines for {} shape{} (millimetres, hoop-centred)", ids.size(),
                        ids.size() == 1 ? "" : "s"));
}

std::vector<ObjectId> cut_line_ids(const App& app) {
  // A selection is taken as it is, without asking whether its objects need cut lines; that test
  // applies only when nothing is selected.
  if (!app.front.selection.empty()) return app.front.selection;
  std::vector<ObjectId> ids;
  for (const design::EmbObject& object : app.front.design.objects) {
    if (needs_cut_lines(object)) ids.push_back(object.id);
  }
  return ids;
}

void export_cut_lines(App& state) {
  // Collected before the panel opens and moved into the callback, so a selection changed meanwhile
  // doesn't alter what is cut.
  std::vector<ObjectId> ids = cut_line_ids(state);
  // Checked first, so nobody is asked for a file name when there is nothing to write.
  if (ids.empty()) {
    state.toast_err("Select the shapes to cut, or add an applique or a cut line.");
    return;
  }
  save_file(state, "SVG", "svg", fmt::format("{} cut.svg", proposed_stem(state)),
            sheet_detail::for_asking(state.front.id, [ids = std::move(ids)](App& app, const fs::path& path) {
              write_cut_lines(app, path, ids);
            }));
}

void write_preview(App& app, const fs::path& path) {
  // Needed here as well as in export_png, since the design may have changed between the request
  // and the chosen path.
  app.rebuild();
  // At 12 pixels per millimetre the picture prints at sewing size with about 305 dots per inch, 12
  // × 25.4.
  const preview::Image image = preview::render(app.front.plan, sheet_detail::preview_pixels_per_mm,
                                               app.front.design.fabric);
  // The chosen name decides the format, so "rose.jpg" gives a JPEG even though the panel proposes
  // PNG.
  auto bytes = encode_preview_image(image.rgba, image.width, image.height, sheet_detail::extension_of(path));
  // The length is passed along with the pointer because picture data contains zero bytes. A failed
  // encoding becomes a Status too, so both kinds of failure reach the one message below.
  const Status written = bytes ? zorl::product::write_atomic(
                                     path, {reinterpret_cast<const char*>(bytes->data()), bytes->size()})
                               : Status(std::unexpected(bytes.error()));
  if (!written) {
    app.toast_err(fmt::format("Couldn't save preview: {}", written.error().message));
    return;
  }
  app.toast("Saved preview image");
}

void export_png(App& state) {
  state.rebuild();
  save_file(state, "PNG image", "png", fmt::format("{}.png", proposed_stem(state)),
            sheet_detail::for_asking(state.front.id, [](App& app, const fs::path& path) { write_preview(app, path); }));
}

}  // namespace tavelo::app
