/*
 * Holds widget state between frames and reads and writes the lasting part of it as JSON. Temporary
 * values without an owner age out when unused, as next_frame() counts the frames; persisted values
 * stay until they are removed or their owner is forgotten. Reading is strict about the file as a
 * whole and lenient inside it: a wrong format fails, while a bad window or entry is skipped and
 * counted.
 */
#include "zorl/gui/memory.hpp"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "zorl/product/files.hpp"
#include "zorl/product/set_aside.hpp"

namespace zorl::gui {

namespace json = core::json;

namespace {

// The error text in from_text() spells this name out as well, so the two change together.
constexpr std::string_view format_name = "zorl-gui-memory/1";
// Window sizes past this are not a window's.
constexpr double max_extent = 1.0e5;

// Accepts exactly what WidgetId::hex() writes, 16 lower-case digits, so an id has one spelling and
// two different keys cannot mean the same entry.
std::optional<WidgetId> id_from_hex(std::string_view key) {
  if (key.size() != 16) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), v, 16);
  if (ec != std::errc{} || end != key.data() + key.size()) return std::nullopt;
  for (char c : key) {
    if (c >= 'A' && c <= 'F') return std::nullopt;  // the writer's form only
  }
  return WidgetId::from_value(v);
}

// Sizes must be above 0, positions may be 0 or negative: -1920 passes as an x but not as a width.
std::optional<float> extent(const json::Value& v, bool may_be_negative) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > max_extent || (!may_be_negative && d <= 0)) return std::nullopt;
  return static_cast<float>(d);
}

// Width and height are required; the other members may be absent. One that is present but wrong
// refuses the whole window, so a half-read geometry is not used.
std::optional<WindowGeometry> read_window(const json::Value& v) {
  if (!v.is_object()) return std::nullopt;
  WindowGeometry g;
  const auto width = v.find("width");
  const auto height = v.find("height");
  if (width == v.end() || height == v.end()) return std::nullopt;
  const auto w = extent(*width, false);
  const auto h = extent(*height, false);
  if (!w || !h) return std::nullopt;
  g.width = *w;
  g.height = *h;
  for (const auto& [key, member] : {std::pair{"x", &g.x}, std::pair{"y", &g.y}}) {
    const auto it = v.find(key);
    if (it == v.end()) continue;
    const auto pos = extent(*it, true);
    if (!pos) return std::nullopt;
    *member = *pos;
  }
  if (const auto it = v.find("maximized"); it != v.end()) {
    if (!it->is_boolean()) return std::nullopt;
    g.maximized = it->get<bool>();
  }
  return g;
}

}  // namespace

// Complete only in this source file, which is why the constructor, destructor and moves are
// defined here too: unique_ptr needs the full type to delete it.
struct Memory::Persisted {
  struct Entry {
    json::Value value;
    WidgetId owner;
    Keep keep = Keep::Saved;
  };
  std::map<WidgetId, Entry> values;
};

Memory::Memory() : persisted_(std::make_unique<Persisted>()) {}
Memory::~Memory() = default;
// Leaves the source without its persisted store, so a moved-from Memory may only be destroyed or
// assigned to.
Memory::Memory(Memory&&) noexcept = default;
Memory& Memory::operator=(Memory&&) noexcept = default;

void Memory::next_frame() {
  ++frame_;
  // Sweeping is spread out, so an unused value can outlive its limit until the next multiple of
  // sweep_every.
  if (frame_ % sweep_every != 0 || frame_ <= unused_frames) return;
  // A value that belongs to someone goes with its owner, not with age.
  std::erase_if(temp_, [&](const auto& entry) {
    const Temp& t = entry.second;
    return !t.lasting && t.owner == WidgetId{} && frame_ - t.used > unused_frames;
  });
}

void Memory::forget_owned(WidgetId owner) {
  // The default id means "no owner". Without this return, forgetting it would drop the values that
  // belong to nobody.
  if (owner == WidgetId{}) return;
  std::erase_if(temp_, [&](const auto& entry) { return entry.second.owner == owner; });
  std::erase_if(persisted_->values, [&](const auto& entry) { return entry.second.owner == owner; });
}

const json::Value* Memory::persisted_value(WidgetId id) const {
  const auto it = persisted_->values.find(id);
  if (it == persisted_->values.end()) return nullptr;
  // Reading counts as use and may change the owner. A const method can do so because the entry
  // lies behind a pointer.
  it->second.owner = used_by(it->second.owner);
  return &it->second.value;
}

void Memory::set_persisted_value(WidgetId id, json::Value value, Keep keep) {
  // An existing entry is kept so that its owner can be carried through used_by(); a new one takes
  // the current owner.
  const auto [it, made] = persisted_->values.try_emplace(id);
  Persisted::Entry& e = it->second;
  e.value = std::move(value);
  e.owner = made ? owner_ : used_by(e.owner);
  // The latest call decides whether the value is saved, whatever an earlier one asked for.
  e.keep = keep;
}
void Memory::remove_persisted(WidgetId id) { persisted_->values.erase(id); }
std::size_t Memory::persisted_count() const { return persisted_->values.size(); }

std::string Memory::to_text() const {
  json::Value root = json::Value::object();
  root["format"] = format_name;
  if (window) {
    json::Value w = json::Value::object();
    // Unset positions are left out, which read_window() reads back as unset.
    if (window->x) w["x"] = *window->x;
    if (window->y) w["y"] = *window->y;
    w["width"] = window->width;
    w["height"] = window->height;
    w["maximized"] = window->maximized;
    root["window"] = std::move(w);
  }
  json::Value values = json::Value::object();
  for (const auto& [id, entry] : persisted_->values) {
    // Entries with another Keep live in memory only and are gone after a reload.
    if (entry.keep == Keep::Saved) values[id.hex()] = entry.value;
  }
  root["values"] = std::move(values);
  return json::write(root, json::Layout::Pretty);
}

core::Result<Memory::Loaded> Memory::from_text(std::string_view text) {
  if (text.size() > max_file_bytes) return core::fail_with("the window memory file is too large to be one");
  // When a key appears twice, the later value wins.
  auto parsed = json::parse(text, json::Duplicates::KeepLast);
  if (!parsed) return core::fail_with("the window memory file is damaged: " + parsed.error().message);
  const json::Value& root = *parsed;
  if (!root.is_object()) return core::fail_with("the window memory file is not a JSON object");
  const auto format = root.find("format");
  if (format == root.end() || !format->is_string() || format->get<std::string>() != format_name) {
    return core::fail_with("the window memory file is not in the format `zorl-gui-memory/1`");
  }
  Loaded out;
  if (const auto w = root.find("window"); w != root.end()) {
    // A refused window leaves the memory without one and adds one to the skipped count; the values
    // are still read.
    out.memory.window = read_window(*w);
    if (!out.memory.window) ++out.skipped;
  }
  if (const auto values = root.find("values"); values != root.end()) {
    if (!values->is_object()) {
      ++out.skipped;
    } else {
      for (const auto& [key, value] : values->items()) {
        const auto id = id_from_hex(key);
        // Once max_entries are held, further entries are counted as skipped and not stored.
        if (!id || out.memory.persisted_count() >= max_entries) {
          ++out.skipped;
          continue;
        }
        out.memory.set_persisted_value(*id, value);
      }
    }
  }
  return out;
}

core::Result<Memory::Loaded> Memory::load(const std::filesystem::path& path) {
  std::error_code ec;
  // A file that does not exist, as on a first run, gives an empty memory and no error.
  if (!std::filesystem::exists(path, ec)) return Loaded{};
  // The limit applies while reading; from_text() checks it again because it can be called with
  // text from elsewhere.
  auto text = product::read_whole_file(path, max_file_bytes);
  if (!text) {
    if (text.error().fault == product::ReadFault::TooLarge) {
      return core::fail_with("the window memory file is too large to be one");
    }
    return std::unexpected(text.error().error);
  }
  return from_text(*text);
}

// The whole text is built before the file is touched.
core::Status Memory::save(const std::filesystem::path& path) const { return product::write_atomic(path, to_text()); }

core::Result<std::filesystem::path> Memory::set_aside(const std::filesystem::path& path) {
  auto kept = product::set_aside(path);
  if (!kept) return core::fail_with(std::move(kept.error()));
  return std::move(*kept);
}

}  // namespace zorl::gui
