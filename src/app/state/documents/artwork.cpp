// Artwork into the front document: the picker, routing by file type, and loading a
// bitmap as the backdrop's texture, placement and decoded pixels.
#include "app/state/documents/artwork.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "zorl/core/utf8.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/documents/imports.hpp"

namespace tavelo::app {

namespace {
namespace artwork_detail {

bool ascii_iequal(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Each halving roughly quarters the pixels; past this many even the largest decodable
// picture is down to one pixel.
constexpr unsigned max_halvings = 32;

// What the worker's steps count for in the picture's progress, in thousandths.
constexpr std::uint32_t decoded_share = 600;
constexpr std::uint32_t copied_share = 750;

std::string couldnt_open(std::string_view why) { return fmt::format("Couldn't open that image: {}", why); }

// The worker: decodes the picture, makes the copy its texture takes and measures it as
// artwork, and leaves the outcome in the run.
void read_on_worker(ArtworkRun& run) {
  std::optional<Artwork> artwork;
  std::optional<TextureImage> shown;
  std::string error;
  try {
    Result<image::RgbaImage> decoded = image::read_file_within(run.path, image::window_artwork_pixels);
    if (!decoded) {
      error = decoded.error().message;
    } else if (!run.cancel->load(std::memory_order_relaxed)) {
      run.progress.store(decoded_share, std::memory_order_relaxed);
      shown = TextureImage{decoded->width, decoded->height, decoded->rgba};
      run.progress.store(copied_share, std::memory_order_relaxed);
      artwork.emplace(std::move(*decoded));
    }
  } catch (const std::bad_alloc&) {
    artwork.reset();
    shown.reset();
    error = "it needs more memory than this computer has free";
  }
  const std::lock_guard hold(run.lock);
  run.artwork = std::move(artwork);
  run.shown = std::move(shown);
  run.error = std::move(error);
  run.done = true;
}

// The picture in as the front document's artwork texture and, when `place` is set or the
// design has none, a fresh backdrop: the old texture freed first (the toolkit frees by
// name, and the new one takes the same name), `shown` lent to the upload.
void show_picture(App& app, const std::filesystem::path& path, image::RgbaImage& shown, Host& window, bool place) {
  Doc& front = app.front;
  if (front.artwork_texture) {
    window.free_texture(*front.artwork_texture);
    front.artwork_texture.reset();
  }
  const std::string name = backdrop_texture_name(front.id);
  front.artwork_texture =
      upload_for_display(shown, [&](const TextureImage& image) { return window.load_texture(name, image); });
  if (place || !front.design.backdrop) {
    design::Backdrop backdrop;
    backdrop.path = zorl::core::utf8::lossy(path.string());
    backdrop.center = geom::Pt{0.0, 0.0};
    backdrop.width_mm = backdrop_width(front.design.hoop, shown.width, shown.height);
    backdrop.opacity = 0.55f;
    backdrop.visible = true;
    front.design.backdrop = std::move(backdrop);
  }
}

// What opening a picture leads to: the design changed, the view fitted, the sheet open.
void after_artwork(App& app) {
  app.mark_changed();
  app.front.fit_view = true;
  app.open_sheet(SheetKind::AutoDigitize);
}

}  // namespace artwork_detail
}  // namespace

std::vector<std::string> artwork_extensions() { return {"png", "jpg", "jpeg", "bmp", "gif", "webp", "svg"}; }

bool is_svg_name(const std::filesystem::path& path) {
  // The file system's rule is the one wanted: the last dot, unless it starts the name;
  // it works on the name's bytes, so a name that is not UTF-8 is still recognised.
  return artwork_detail::ascii_iequal(path.filename().extension().string(), ".svg");
}

double backdrop_width(const design::Hoop& hoop, std::uint32_t width, std::uint32_t height) {
  const double by_width = 0.75 * hoop.width;
  const double by_height = 0.75 * hoop.height * static_cast<double>(width) / static_cast<double>(height);
  return std::round(std::isnan(by_height) ? by_width : std::fmin(by_width, by_height));
}

std::string backdrop_texture_name(std::uint64_t doc_id) { return fmt::format("backdrop-{}", doc_id); }

std::optional<TextureId> upload_for_display(image::RgbaImage& artwork, const TextureUpload& upload) {
  {
    // Lent, not copied: the picture may be hundreds of megabytes.
    TextureImage whole{artwork.width, artwork.height, std::move(artwork.rgba)};
    const TextureId id = upload(whole);
    artwork.rgba = std::move(whole.rgba);
    if (id != 0) return id;
  }
  for (unsigned k = 1; k <= artwork_detail::max_halvings; ++k) {
    const std::uint32_t w = std::max<std::uint32_t>(1, artwork.width >> k);
    const std::uint32_t h = std::max<std::uint32_t>(1, artwork.height >> k);
    image::RgbaImage smaller = image::resize(artwork, w, h, image::Filter::Triangle);
    const TextureId id = upload(TextureImage{w, h, std::move(smaller.rgba)});
    if (id != 0) return id;
    if (w == 1 && h == 1) break;
  }
  return std::nullopt;
}

void pick_artwork(App& state) {
  panel::Request request{panel::Kind::OpenOne, {{std::string(artwork_filter_label), artwork_extensions()}}, {}, {}};
  ask_panel(state, std::move(request),
            [](App& app, Host& window, std::optional<std::vector<std::filesystem::path>> paths) {
              if (!paths || paths->empty()) return;
              open_chosen_artwork(app, paths->front(), window);
            });
}

void open_artwork(App& app, const std::filesystem::path& path, Host& window) {
  if (is_svg_name(path)) {
    document_forms(app).import_svg.file = path;
    app.open_sheet(SheetKind::ImportSvg);
    return;
  }
  if (!app.load_backdrop(path, window, true)) return;
  artwork_detail::after_artwork(app);
}

void open_chosen_artwork(App& app, const std::filesystem::path& path, Host& window) {
  std::error_code looked;
  const std::uintmax_t size = std::filesystem::file_size(path, looked);
  if (is_svg_name(path) || looked || size < App::background_artwork_bytes) {
    open_artwork(app, path, window);
    return;
  }
  auto run = std::make_shared<ArtworkRun>();
  run->path = path;
  run->started = window.now();
  try {
    app.job_workers.start(run->cancel, [run] { artwork_detail::read_on_worker(*run); });
  } catch (const std::system_error&) {
    open_artwork(app, path, window);  // no thread to spare: read at once
    return;
  }
  cancel_artwork(app);
  app.front.artwork_opening = std::move(run);
  window.request_repaint_after(job_repaint_seconds);
}

void poll_artwork(App& app, Host& window) {
  const std::shared_ptr<ArtworkRun> run = app.front.artwork_opening;
  if (!run) return;
  {
    const std::unique_lock hold(run->lock, std::try_to_lock);
    if (!hold.owns_lock() || !run->done) {
      window.request_repaint_after(job_repaint_seconds);
      return;
    }
  }
  // Done: the worker has let go of the run.
  app.front.artwork_opening.reset();
  if (!run->artwork || !run->shown) {
    app.toast_err(artwork_detail::couldnt_open(run->error));
    return;
  }
  image::RgbaImage shown{run->shown->width, run->shown->height, std::move(run->shown->rgba)};
  artwork_detail::show_picture(app, run->path, shown, window, true);
  app.front.artwork = std::move(*run->artwork);
  artwork_detail::after_artwork(app);
}

void cancel_artwork(App& app) {
  if (!app.front.artwork_opening) return;
  app.front.artwork_opening->cancel->store(true, std::memory_order_relaxed);
  app.front.artwork_opening.reset();
}

bool App::load_backdrop(const std::filesystem::path& path, Host& window, bool place) {
  // The image module reads the picture by its content, within its caps on file size and
  // pixels, whatever the extension claims.
  Result<image::RgbaImage> decoded = image::read_file_within(path, image::window_artwork_pixels);
  if (!decoded) {
    toast_err(artwork_detail::couldnt_open(decoded.error().message));
    return false;
  }
  image::RgbaImage& pixels = *decoded;
  artwork_detail::show_picture(*this, path, pixels, window, place);
  front.artwork = std::move(pixels);
  return true;
}

}  // namespace tavelo::app
