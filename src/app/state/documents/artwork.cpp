// Artwork into the front document: the picker, routing by file type, and loading a
// bitmap as the backdrop's texture, placement and decoded pixels.
#include "app/state/documents/artwork.hpp"

#include <algorithm>
#include <cmath>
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
              open_artwork(app, paths->front(), window);
            });
}

void open_artwork(App& app, const std::filesystem::path& path, Host& window) {
  if (is_svg_name(path)) {
    document_forms(app).import_svg.file = path;
    app.open_sheet(SheetKind::ImportSvg);
    return;
  }
  if (!app.load_backdrop(path, window, true)) return;
  app.mark_changed();
  app.front.fit_view = true;
  app.open_sheet(SheetKind::AutoDigitize);
}

bool App::load_backdrop(const std::filesystem::path& path, Host& window, bool place) {
  // The image module reads the picture by its content, within its caps on file size and
  // pixels, whatever the extension claims.
  Result<image::RgbaImage> decoded = image::read_file_within(path, image::window_artwork_pixels);
  if (!decoded) {
    toast_err(fmt::format("Couldn't open that image: {}", decoded.error().message));
    return false;
  }
  image::RgbaImage& pixels = *decoded;

  // Freed before the new one is loaded: the toolkit frees by name, and the new texture
  // takes the same name.
  if (front.artwork_texture) {
    window.free_texture(*front.artwork_texture);
    front.artwork_texture.reset();
  }
  const std::string name = backdrop_texture_name(front.id);
  front.artwork_texture =
      upload_for_display(pixels, [&](const TextureImage& shown) { return window.load_texture(name, shown); });

  if (place || !front.design.backdrop) {
    design::Backdrop backdrop;
    backdrop.path = zorl::core::utf8::lossy(path.string());
    backdrop.center = geom::Pt{0.0, 0.0};
    backdrop.width_mm = backdrop_width(front.design.hoop, pixels.width, pixels.height);
    backdrop.opacity = 0.55f;
    backdrop.visible = true;
    front.design.backdrop = std::move(backdrop);
  }
  front.artwork = std::move(pixels);
  return true;
}

}  // namespace tavelo::app
