// The pieces of the software-update sheet: its title and subtitle for the updater's
// state, the status block under them (a spinner while asking for news, the download's
// progress, the release notes, or why an update failed), the Cancel button of a
// download and the primary action for an available release. They only read the
// updater; the application makes every change. Drawn anew each frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zorl/ui/sheets.hpp"
#include "zorl/ui/toolkit.hpp"
#include "zorl/update/manifest.hpp"
#include "zorl/update/updater.hpp"

namespace zorl::ui::sheet_parts {

struct Titles {
  std::string title;     // no final full stop
  std::string subtitle;  // empty for a failure
  friend bool operator==(const Titles&, const Titles&) = default;
};

// The sheet's title and subtitle; `current` is the running version's text.
Titles update_titles(const update::updater::State& state, const sheets::Words& words, std::string_view current);

// The block under the subtitle for the state; `received` is the download's byte count.
void update_status(Region& ui, const update::updater::State& state, const sheets::Words& words,
                   std::uint64_t received);

// A spinner and "Asking {site}…" in a row. The spinner asks for a repaint every frame it
// is shown.
void checking(Region& ui, const sheets::Words& words);

// The progress bar (named "Download") and "{received} of {size}" as faint text.
void download_progress(Region& ui, const update::manifest::Manifest& manifest, std::uint64_t received);

// The download's Cancel button at the right; true in the frame it is clicked (pointer,
// keyboard or assistive technology).
bool cancel_download(Region& ui);

// The label of the primary button for an available release: "Install and relaunch" when
// the configuration installs releases itself, else "Download".
std::string available_action();

// The page to open in place of installing: none when the configuration installs
// releases itself, else `page`.
std::optional<std::string> available_page(std::string_view page);

// ---- the numbers of the progress block ----

// How much of the download has arrived, 0 … 1, in 32-bit floating point: 0 for a size
// of 0, full once `received` reaches `size`.
float download_fraction(std::uint64_t received, std::uint64_t size);

// Bytes in mebibytes with one decimal, rounded half away from zero: 1,572,864 → "1.5 MB".
std::string megabytes(std::uint64_t bytes);

}  // namespace zorl::ui::sheet_parts
