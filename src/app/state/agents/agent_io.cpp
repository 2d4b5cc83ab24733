// The file commands agents and scripts run with a path instead of a panel: the export of
// the machine file and the import of artwork, each answering what it did.
#include "app/state/documents/export.hpp"
#include "app/state/agents/agent_io.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/state/core/app.hpp"
#include "app/state/documents/artwork.hpp"
#include "app/state/commands/told.hpp"
#include "app/state/core/command_registry.hpp"
#include "zorl/commands/told.hpp"
#include "zorl/core/utf8.hpp"
#include "formats/formats.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/documents/imports.hpp"

namespace tavelo::app {

namespace {
namespace agent_io_detail {

namespace fs = std::filesystem;
using zorl::commands::registry::Call;
using zorl::commands::registry::Json;
using zorl::commands::registry::Value;
using Reply = std::expected<Json, std::string>;

std::string shown(std::string_view path) { return zorl::core::utf8::lossy(path); }

std::string shown(const fs::path& path) { return zorl::core::utf8::lossy(path.string()); }

Reply refuse(std::string text) { return std::unexpected(std::move(text)); }

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<fs::path>& files) {
  std::string out;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) out += i + 1 == files.size() ? " and " : ", ";
    out += shown(files[i]);
  }
  return out;
}

// Puts the SVG form's file and size choice back however the import ends, so the sheet a
// person opens next shows what they left there.
class SvgFormKept {
 public:
  explicit SvgFormKept(DocumentForms::ImportSvg& form) : form_(form), file_(form.file), keep_size_(form.keep_size) {}
  SvgFormKept(const SvgFormKept&) = delete;
  SvgFormKept& operator=(const SvgFormKept&) = delete;
  ~SvgFormKept() {
    form_.file = std::move(file_);
    form_.keep_size = keep_size_;
  }

 private:
  DocumentForms::ImportSvg& form_;
  std::optional<fs::path> file_;
  bool keep_size_;
};

}  // namespace agent_io_detail
}  // namespace

namespace agent_io {

std::optional<formats::Format> format_of_path(std::string_view path) {
  const std::string name = std::filesystem::path(std::string(path)).filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  if (!zorl::core::utf8::valid(extension)) return std::nullopt;
  return formats::from_ext(extension);
}

Result<formats::Format> export_format(std::string_view path, std::optional<std::string_view> requested,
                                      formats::Format chosen) {
  const std::optional<formats::Format> named = format_of_path(path);
  if (!requested) return named.value_or(chosen);
  const std::optional<formats::Format> wanted = formats::from_ext(*requested);
  if (!wanted) return fail_with("Tavelo doesn't write ." + std::string(*requested) + " files");
  if (named && *named != *wanted) {
    return fail_with(agent_io_detail::shown(path) + " names a ." + std::string(formats::ext(*named)) + " file, not ." +
                     std::string(formats::ext(*wanted)));
  }
  return *wanted;
}

}  // namespace agent_io

std::expected<zorl::commands::registry::Json, std::string> App::export_for_agent(
    const zorl::commands::registry::Call& call, std::string_view path) {
  using namespace agent_io_detail;
  // The format is settled before anything is rebuilt or written.
  const Result<formats::Format> format = agent_io::export_format(path, call.str("format"), export_format());
  if (!format) return refuse(format.error().message);

  rebuild();
  if (front.plan.count(pattern::Cmd::Stitch) == 0) {
    return refuse("Nothing to export yet. Add or auto-digitize some stitches first.");
  }

  const fs::path target{std::string(path)};
  std::vector<fs::path> written;
  if (auto failure = zorl::commands::told::told(*this, call,
                                                [&](App& app) { written = export_to(app, target, *format); })) {
    // A file that fails part way (a worksheet, a later part of a split) leaves the files
    // before it on disk: the agent learns which, so it can use or remove them.
    if (!written.empty()) *failure += "; the files written are " + listed(written);
    return refuse(std::move(*failure));
  }
  if (written.empty()) return refuse("Nothing was written");

  Value files = Value::array();
  for (const fs::path& file : written) files.push_back(shown(file));
  Value reply = Value::object();
  reply["failing_checks"] = failing_checks(front);
  reply["files"] = std::move(files);
  reply["format"] = std::string(formats::ext(*format));
  return Json(std::move(reply));
}

std::expected<zorl::commands::registry::Json, std::string> App::import_artwork_for_agent(
    const zorl::commands::registry::Call& call, std::string_view path) {
  using namespace agent_io_detail;
  const fs::path source{std::string(path)};
  std::error_code ec;
  const fs::file_status status = fs::status(source, ec);
  // Any other trouble reading the entry (a folder on the way that may not be listed) is
  // left to the reader, whose message says what it met.
  if (status.type() == fs::file_type::not_found || fs::is_directory(status)) {
    return refuse("There's no file at " + shown(path));
  }

  const bool svg = is_svg_name(source);
  if (!svg && host == nullptr) return refuse(std::string(call.id) + " needs a window to hold the picture");
  const std::size_t before = front.design.objects.size();

  const auto body = [&](App& app) {
    if (svg) {
      const SvgFormKept kept(document_forms(app).import_svg);
      document_forms(app).import_svg.file = source;
      document_forms(app).import_svg.keep_size = true;
      import_svg(app);
      return;
    }
    if (!app.load_backdrop(source, *app.host, true)) return;
    app.mark_changed();
    app.front.fit_view = true;
  };
  if (auto failure = zorl::commands::told::told(*this, call, body)) return refuse(std::move(*failure));

  const std::size_t after = front.design.objects.size();
  Value reply = Value::object();
  reply["artwork"] = !svg && front.artwork.has_value();
  reply["objects"] = after > before ? after - before : 0;
  return Json(std::move(reply));
}

}  // namespace tavelo::app
