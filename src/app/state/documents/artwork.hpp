// The artwork under a design: which files are drawings to import and which are pictures
// to trace, where a fresh backdrop lies, and the copy of a picture the window can show.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/core/host.hpp"
#include "design/records.hpp"
#include "image/image.hpp"

namespace tavelo::app {

class App;

// Chooses an artwork file (a script's answer first, else the panel) and opens it.
void pick_artwork(App& app);

// One artwork file: an SVG drawing goes to the Import SVG sheet, anything else is loaded
// as the front document's backdrop and opens the auto-digitize sheet.
void open_artwork(App& app, const std::filesystem::path& path, Host& host);

// The picker's one filter, "Artwork": the bitmaps the image module decodes, and SVG.
inline constexpr std::string_view artwork_filter_label = "Artwork";
std::vector<std::string> artwork_extensions();

// Whether the file name's extension (after its last dot, a leading dot not counting) is
// "svg" in any letter case.
bool is_svg_name(const std::filesystem::path& path);

// A fresh backdrop's width for a w x h picture in this hoop: the smaller of 3/4 of the
// hoop's width and 3/4 of its height times w / h, to the nearest whole mm, halves away
// from zero; 3/4 of the hoop's width when the second is not a number.
double backdrop_width(const design::Hoop& hoop, std::uint32_t width, std::uint32_t height);

// The name of a document's backdrop texture. The toolkit keeps textures by name, so each
// open document needs its own, or loading artwork in one tab would free another's.
std::string backdrop_texture_name(std::uint64_t doc_id);

// Uploads the picture to show it: whole when the texture store takes it, else halved
// again and again until it does (the upload answers 0 for a refusal). `artwork` lends
// its pixels to the first upload and has them back afterwards, every one. None when not
// even one pixel is taken.
using TextureUpload = std::function<TextureId(const TextureImage&)>;
std::optional<TextureId> upload_for_display(image::RgbaImage& artwork, const TextureUpload& upload);

}  // namespace tavelo::app
