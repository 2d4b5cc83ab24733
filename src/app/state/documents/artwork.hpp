// The artwork under a design: which files are drawings to import and which are pictures
// to trace, where a fresh backdrop lies, and the copy of a picture the window can show.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/core/host.hpp"
#include "app/state/core/job.hpp"
#include "design/records.hpp"
#include "image/image.hpp"

namespace tavelo::app {

class App;

// Chooses an artwork file (a script's answer first, else the panel) and opens it, a
// large picture on a worker (`open_chosen_artwork`).
void pick_artwork(App& app);

// A picture being read, decoded and measured on a worker for the front document. The
// window only tries its lock, so a frame never waits for the worker.
struct ArtworkRun {
  std::filesystem::path path;
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::atomic<std::uint32_t> progress{0};  // thousandths
  double started = 0.0;                    // the window's clock when asked
  std::mutex lock;
  bool done = false;
  std::optional<Artwork> artwork;          // none when done: the file did not decode
  std::optional<TextureImage> shown;       // the artwork's pixels as the texture takes them
  std::string error;                       // why not, as the image module says it
};
// Seconds a picture may take before the window shows that it is being opened.
inline constexpr double artwork_busy_after = 0.25;

// The person's choice of artwork: `open_artwork`, but a bitmap of
// `App::background_artwork_bytes` or more is read on a worker, the window going on
// meanwhile; the next such choice replaces one still being read.
void open_chosen_artwork(App& app, const std::filesystem::path& path, Host& host);
// Takes the front document's picture in when its worker is done: the artwork, texture,
// backdrop and sheet `open_artwork` gives, or its error toast. Asks for frames while the
// worker reads.
void poll_artwork(App& app, Host& host);
// Stops reading the front document's picture; nothing changes.
void cancel_artwork(App& app);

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
