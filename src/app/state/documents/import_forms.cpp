/*
 * Turns the waiting files in the app's document forms into sheet rows and passes them on to
 * `import_machine_files`. The sheet's state is not held here: both buttons reach it through
 * `document_forms`. Import and Cancel each leave the waiting list empty before closing the sheet.
 */
#include "app/state/documents/import_forms.hpp"

#include <cmath>
#include <utility>

#include "app/state/core/app.hpp"
#include "zorl/core/utf8.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/documents/imports.hpp"

namespace tavelo::app {
namespace import_forms {

namespace fs = std::filesystem;

std::string file_name(const fs::path& path) { return zorl::core::utf8::lossy(path.filename().string()); }

// NaN and both infinities give back `last` as it stands, without holding it to the range. Finite
// values are clamped: 2 becomes 5, 700 becomes 600.
double held_width(double typed, double last) {
  if (!std::isfinite(typed)) return last;
  return std::fmin(std::fmax(typed, width_min), width_max);
}

std::vector<FileRow> rows(std::span<const fs::path> files) {
  std::vector<FileRow> out;
  out.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    FileRow row;
    row.number = std::to_string(i + 1) + ".";
    row.name = file_name(files[i]);
    row.path = zorl::core::utf8::lossy(files[i].string());
    row.later_tip = "Sew " + row.name + " later";
    row.earlier_tip = "Sew " + row.name + " earlier";
    // With three files the first row can only go later, the last only earlier; a single file can
    // do neither.
    row.later = i + 1 < files.size();
    row.earlier = i > 0;
    out.push_back(std::move(row));
  }
  return out;
}

void apply_swap(std::vector<fs::path>& files, std::optional<std::size_t> swap) {
  if (!swap || *swap + 1 >= files.size()) return;
  std::swap(files[*swap], files[*swap + 1]);
}

void import_files(App& app) {
  // The list and the options are taken out as locals before the sheet closes, so the import does
  // not depend on form state after that.
  std::vector<fs::path> files = std::exchange(document_forms(app).import_files.files, {});
  const bool centre = document_forms(app).import_files.centre;
  const bool one = document_forms(app).import_files.one_piece;
  const bool reference = document_forms(app).import_files.reference;
  app.close_sheet();
  // The import reports itself in toasts; the sheet has nothing to add.
  (void)import_machine_files(app, files, centre, one, reference);
}

void cancel_files(App& app) {
  document_forms(app).import_files.files.clear();
  app.close_sheet();
}

}  // namespace import_forms
}  // namespace tavelo::app
