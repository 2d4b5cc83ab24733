// Export for the machine: the machine file with its worksheet and cut lines beside it,
// the split at pauses into one file per part, one file per personalised name, and the
// grid of names in one hooping.
#include "app/state/documents/export.hpp"

#include <algorithm>
#include <set>
#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/documents/files.hpp"
#include "formats/cut_lines.hpp"
#include "production/personalize.hpp"
#include "production/production.hpp"
#include "stitch/stitch.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/files.hpp"
#include "diagnostics/diagnostics.hpp"
#include "lettering/lettering.hpp"

namespace tavelo::app {

namespace fs = std::filesystem;

namespace {
namespace names_detail {

// What the person typed may be anything; the scalars are read from valid text.
std::string trimmed(std::string_view line) {
  const std::string text = zorl::core::utf8::lossy(line);
  std::size_t pos = 0;
  std::size_t first = std::string::npos;
  std::size_t last = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t c = zorl::core::utf8::next(text, pos);
    if (u_isUWhiteSpace(static_cast<UChar32>(c))) continue;
    if (first == std::string::npos) first = at;
    last = pos;
  }
  return first == std::string::npos ? std::string{} : text.substr(first, last - first);
}

bool kept_in_file_name(char32_t c) {
  if (c == U'-' || c == U' ') return true;
  const auto scalar = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(scalar, UCHAR_ALPHABETIC)) return true;
  const auto kind = static_cast<UCharCategory>(u_charType(scalar));
  return kind == U_DECIMAL_DIGIT_NUMBER || kind == U_LETTER_NUMBER || kind == U_OTHER_NUMBER;
}

std::string folded(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).foldCase().toUTF8String(out);
  return out;
}

}  // namespace names_detail
}  // namespace

std::vector<std::string> export_names_of(std::span<const std::string> entries) {
  std::vector<std::string> out;
  for (const std::string& entry : entries) {
    std::string_view rest = entry;
    while (true) {
      const std::size_t end = rest.find('\n');
      std::string name = names_detail::trimmed(rest.substr(0, end));
      if (!name.empty()) out.push_back(std::move(name));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  return out;
}

std::string export_file_stem(std::string_view name) {
  const std::string text = zorl::core::utf8::lossy(name);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = zorl::core::utf8::next(text, pos);
    zorl::core::utf8::append(out, names_detail::kept_in_file_name(c) ? c : U'_');
  }
  return out;
}

std::vector<std::string> export_distinct_stems(std::vector<std::string> stems) {
  std::set<std::string> taken;
  for (std::string& stem : stems) {
    std::string chosen = stem;
    for (std::size_t k = 2; taken.contains(names_detail::folded(chosen)); ++k) chosen = fmt::format("{} {}", stem, k);
    taken.insert(names_detail::folded(chosen));
    stem = std::move(chosen);
  }
  return stems;
}

std::string export_toast_text(std::string_view file, std::span<const std::string> extras, std::size_t failing) {
  std::string out = fmt::format("Exported {}", file);
  if (!extras.empty()) out += fmt::format(" with {}", fmt::join(extras, " and "));
  if (failing > 0) out += fmt::format(". {} check{} still failing", failing, failing == 1 ? "" : "s");
  return out;
}

std::string upper_ext(formats::Format format) {
  std::string out(formats::ext(format));
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::size_t failing_checks(const Doc& doc) {
  return static_cast<std::size_t>(std::ranges::count_if(
      doc.warnings, [](const diagnostics::Warning& w) { return w.severity == diagnostics::Severity::Error; }));
}

bool needs_cut_lines(const design::EmbObject& object) {
  if (object.role) return object.role->kind == design::RoleKind::CutLine;
  return object.style == Style::Applique;
}

fs::path export_beside(const fs::path& path, std::string_view extension) {
  fs::path out = path;
  out.replace_extension(fs::path(std::string(extension)));
  return out;
}

namespace {
namespace export_detail {

constexpr std::string_view no_names = "Add some names first, one per line.";
constexpr std::string_view split_note_tail =
    " Don't use the panel's Center, scale or rotate between files: each starts and ends at the hoop centre, so the "
    "files line up.";

std::string name_of(const fs::path& path) { return zorl::core::utf8::lossy(path.filename().string()); }

Status write_bytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  return zorl::product::write_atomic(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// The writer's options with the needles the plan chooses for every colour block: the
// writer makes stops colour changes, so a block that sews nothing keeps its place too.
Result<formats::Bytes> encode(const App& app, formats::Format format, const Design& design,
                              const pattern::Pattern& pattern, std::string_view label) {
  formats::WriteOptions options = app.write_options();
  options.needles = production::block_needles(design, pattern, app.machine().needles, app.library.needles);
  return formats::write(format, pattern, label, options);
}

std::string split_note(std::size_t k, std::size_t n) {
  if (k < n)
    return fmt::format("Sew file {} of {}, then load file {} without moving the frame.{}", k, n, k + 1, split_note_tail);
  return fmt::format("Sew file {} of {} last, without moving the frame.{}", k, n, split_note_tail);
}

std::vector<fs::path> split_export(App& app, const fs::path& path, formats::Format format,
                                   const std::vector<pattern::Pattern>& parts) {
  // A design name is outside input: only a stem made safe may stand in for the path's.
  const fs::path stem = path.stem().empty() ? fs::path(export_file_stem(app.front.design.name)) : path.stem();
  const fs::path folder = path.parent_path();
  const std::string_view ext = formats::ext(format);
  const std::size_t n = parts.size();
  std::vector<fs::path> written;
  std::vector<std::string> names;
  for (std::size_t k = 1; k <= n; ++k) {
    const pattern::Pattern& part = parts[k - 1];
    const fs::path part_path = folder / fs::path(stem.string() + fmt::format("-{}.{}", k, ext));
    const std::string part_name = name_of(part_path);
    auto bytes = encode(app, format, app.front.design, part, app.front.design.name);
    const Status stored = bytes ? write_bytes(part_path, *bytes) : Status(std::unexpected(bytes.error()));
    if (!stored) {
      app.toast_err(fmt::format("Couldn't export {}: {}", part_name, stored.error().message));
      return written;
    }
    written.push_back(part_path);
    if (app.worksheet) {
      const fs::path sheet = export_beside(part_path, "worksheet.html");
      const std::string note = split_note(k, n);
      if (auto made = write_sheet_for(app, sheet, part_name, part, note); !made) {
        app.toast_err(fmt::format("Couldn't write the worksheet: {}", made.error().message));
      } else {
        written.push_back(sheet);
      }
    }
    names.push_back(part_name);
  }
  if (std::ranges::any_of(app.front.design.objects, needs_cut_lines)) {
    const fs::path cut = folder / fs::path(stem.string() + ".cut.svg");
    if (zorl::product::write_atomic(cut, formats::cut_lines(app.front.design, std::nullopt))) written.push_back(cut);
  }
  app.toast(fmt::format("Exported {} files, {}: sew them in order without moving the frame", n, fmt::join(names, ", ")));
  app.close_sheet();
  return written;
}

// The names whose files failed, as a person reads them: "Ben", "Ben and Cara",
// "Ben, Cara and Dan", and past three the first three and how many more.
std::string failed_names(const std::vector<std::string>& names) {
  constexpr std::size_t shown = 3;
  if (names.size() == 1) return names[0];
  if (names.size() <= shown) {
    const std::vector<std::string> head(names.begin(), names.end() - 1);
    return fmt::format("{} and {}", fmt::join(head, ", "), names.back());
  }
  const std::vector<std::string> head(names.begin(), names.begin() + shown);
  return fmt::format("{} and {} more", fmt::join(head, ", "), names.size() - shown);
}

void write_per_name(App& app, const fs::path& folder, const std::vector<std::string>& names) {
  const production::Personalize request{sheet_forms(app).personalize.field, names, 1, 0.0};
  std::vector<std::pair<std::string, Design>> designs = production::per_value(app.front.design, request);
  std::vector<std::string> stems;
  stems.reserve(names.size());
  for (const std::string& name : names) stems.push_back(export_file_stem(name));
  stems = export_distinct_stems(std::move(stems));

  const formats::Format format = app.export_format();
  const std::string_view ext = formats::ext(format);
  std::size_t count = 0;
  std::vector<std::string> failed;
  std::string first_reason;
  const std::size_t total = std::min(designs.size(), names.size());
  for (std::size_t i = 0; i < total; ++i) {
    Design& design = designs[i].second;
    const pattern::Pattern plan = app.fonts ? stitch::plan_design(design, *app.fonts) : stitch::plan_design(design);
    auto bytes = encode(app, format, design, plan, names[i]);
    // A name that cannot be written is passed over, so the others still get their files.
    const Status stored = bytes ? write_bytes(folder / fs::path(fmt::format("{}.{}", stems[i], ext)), *bytes)
                                : Status(std::unexpected(bytes.error()));
    if (stored) {
      ++count;
      continue;
    }
    if (failed.empty()) first_reason = stored.error().message;
    failed.push_back(names[i]);
  }
  if (failed.empty()) {
    app.toast(fmt::format("Wrote {} {} files", count, upper_ext(format)));
    app.close_sheet();
    return;
  }
  // The sheet stays open with its names, so the person can mend the cause and write again.
  app.toast_err(fmt::format("Wrote {} of {} {} files: couldn't write the {} for {} ({})", count, total,
                            upper_ext(format), failed.size() == 1 ? "file" : "files", failed_names(failed),
                            first_reason));
}

}  // namespace export_detail
}  // namespace

std::vector<production::NeedleStop> needle_plan(const App& app) {
  return production::needle_plan(app.front.design, app.front.plan, app.machine().needles, app.library.needles);
}

void export_design(App& state) {
  state.rebuild();
  if (state.front.plan.count(pattern::Cmd::Stitch) == 0) {
    state.toast_err("Nothing to export yet. Add or auto-digitize some stitches first.");
    return;
  }
  const formats::Format format = state.export_format();
  const std::string ext(formats::ext(format));
  // The panel answers on a later frame: the export is of the document that asked.
  const std::uint64_t asking = state.front.id;
  save_file(state, std::string(formats::label(format)), ext, fmt::format("{}.{}", proposed_stem(state), ext),
            [asking, format](App& app, Host& window, std::optional<fs::path> path) {
              if (!path) return;
              const auto position = app.position_of(asking);
              if (!position) return;
              switch_tab(app, *position, window);
              (void)export_to(app, *path, format);
            });
}

std::vector<fs::path> export_to(App& app, const fs::path& path, formats::Format format) {
  // The machine file and the worksheet beside it come from one and the same plan.
  app.rebuild();
  const std::size_t failing = failing_checks(app.front);
  if (app.split_at_stops && !app.front.plan.pauses().empty()) {
    if (!app.front.design.sewing.return_to_start) {
      app.toast_err(
          "Split at pauses needs Sewing \u25B8 Return to the start when done, so each file ends at the hoop centre "
          "where the next begins.");
      return {};
    }
    // Pauses with nothing sewn after them leave one part: that is a plain export.
    const std::vector<pattern::Pattern> parts = app.front.plan.split_at_pauses(true);
    if (parts.size() > 1) return export_detail::split_export(app, path, format, parts);
  }

  auto bytes = export_detail::encode(app, format, app.front.design, app.front.plan, app.front.design.name);
  const Status stored = bytes ? export_detail::write_bytes(path, *bytes) : Status(std::unexpected(bytes.error()));
  if (!stored) {
    app.toast_err(fmt::format("Couldn't export: {}", stored.error().message));
    return {};
  }
  std::vector<fs::path> written{path};
  std::vector<std::string> extras;
  const std::string file = export_detail::name_of(path);
  if (app.worksheet) {
    const fs::path page = export_beside(path, "worksheet.html");
    if (const Status made = write_worksheet(app, page, file); !made) {
      app.toast_err(fmt::format("Couldn't write the worksheet: {}", made.error().message));
    } else {
      extras.emplace_back("worksheet");
      written.push_back(page);
    }
  }
  if (std::ranges::any_of(app.front.design.objects, needs_cut_lines)) {
    const fs::path cut = export_beside(path, "cut.svg");
    // The cut lines are a convenience beside the machine file: a failed write says nothing.
    if (zorl::product::write_atomic(cut, formats::cut_lines(app.front.design, std::nullopt))) {
      extras.emplace_back("cutting SVG");
      written.push_back(cut);
    }
  }
  app.toast(export_toast_text(file, extras, failing));
  app.close_sheet();
  return written;
}

void export_per_name(App& state) {
  std::vector<std::string> names = export_names_of(std::span(&sheet_forms(state).personalize.names, 1));
  if (names.empty()) {
    state.toast_err(std::string(export_detail::no_names));
    return;
  }
  const std::uint64_t asking = state.front.id;
  // A folder panel has no file type to show what it is for: its title says it.
  const std::string title = fmt::format("Folder for one {} file per name", upper_ext(state.export_format()));
  // ask_panel takes a script's answer first, so no picker opens during a scripted run.
  ask_panel(state, panel::Request{panel::Kind::Folder, {}, {}, {}, title},
            [asking, names = std::move(names)](App& app, Host& window, std::optional<std::vector<fs::path>> paths) {
              if (!paths || paths->empty()) return;
              const auto position = app.position_of(asking);
              if (!position) return;
              switch_tab(app, *position, window);
              export_detail::write_per_name(app, paths->front(), names);
            });
}

void make_name_grid(App& app) {
  std::vector<std::string> names = export_names_of(std::span(&sheet_forms(app).personalize.names, 1));
  if (names.empty()) {
    app.toast_err(std::string(export_detail::no_names));
    return;
  }
  const std::size_t count = names.size();
  const production::Personalize request{sheet_forms(app).personalize.field, std::move(names),
                                        std::max<std::uint32_t>(sheet_forms(app).personalize.columns, 1),
                                        sheet_forms(app).personalize.gap};
  // An edit still waiting for the idle frame (a lettering just added) becomes its own
  // step first, so undoing the grid gives back the single design as it was shown.
  app.front.history.commit(app.front.design);
  if (app.fonts) {
    app.front.design = production::grid(app.front.design, request, *app.fonts);
  } else {
    lettering::FontCache own;
    app.front.design = production::grid(app.front.design, request, own);
  }
  app.front.design.invalidate_all();
  app.front.selection.clear();
  app.mark_changed();
  app.front.fit_view = true;
  app.close_sheet();
  app.toast(fmt::format("Laid out {} copies", count));
}

}  // namespace tavelo::app
