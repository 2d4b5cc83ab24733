// The worksheet, cut lines and stitch picture of the front design as the window writes
// them beside a machine file or on their own, and the program that opens a saved
// worksheet.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "base/ids.hpp"

namespace tavelo::app {

class App;

// Asks where, writes the worksheet and opens it to print.
void export_worksheet(App& app);
void write_cut_lines(App& app, const std::filesystem::path& path, std::span<const ObjectId> ids);
void export_cut_lines(App& app);
// The selection when there is one, else every object that needs cut lines.
std::vector<ObjectId> cut_line_ids(const App& app);
void write_preview(App& app, const std::filesystem::path& path);
void export_png(App& app);
// Opens a saved worksheet; empty: the desktop's default program. Tests put a recorder here.
using OpenExternally = std::function<void(const std::filesystem::path&)>;
OpenExternally& open_externally(App& app);

}  // namespace tavelo::app
