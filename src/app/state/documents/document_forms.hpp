// What was typed into the import sheets and the sewing order the optimise sheet proposes,
// kept in the window's slots while the sheets are closed so they reopen as they were left.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "app/state/core/optimize_model.hpp"

namespace tavelo::app {

class App;

struct DocumentForms {
  struct ImportFiles {
    std::vector<std::filesystem::path> files;
    bool centre = false;
    bool one_piece = true;
    bool reference = false;
  } import_files;
  struct ImportSvg {
    std::optional<std::filesystem::path> file;
    double width = 80.0;  // mm
    bool keep_size = true;
  } import_svg;
  struct Optimize {
    std::optional<OrderProposal> proposal;  // the sewing order waiting to be applied
  } optimize;
};

DocumentForms& document_forms(App& app);
const DocumentForms& document_forms(const App& app);

}  // namespace tavelo::app
