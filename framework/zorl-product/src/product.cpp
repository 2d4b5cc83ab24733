/*
 * Works out where a product keeps its data and reads its environment variables. DataDir::resolve()
 * touches no disk and sees the environment only through the lookup it is given;
 * Product::data_dir() runs it on the real one and then lets an older folder be moved into place,
 * at most once per process. The other folder methods build on data_dir() and differ in what they
 * do when it finds nothing.
 */
#include "zorl/product/product.hpp"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "zorl/core/utf8.hpp"

namespace zorl::product {
namespace fs = std::filesystem;

namespace {

// The real environment as paths: non-UTF-8 values are kept, empty ones are absent.
std::optional<fs::path> env_path(std::string_view name) {
  const std::string key(name);
  const char* value = std::getenv(key.c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return fs::path(value);
}

bool env_set(std::string_view name) {
  if (name.empty()) return false;
  return env_path(name).has_value();
}

}  // namespace

// The override wins on each system and is returned as it stands, with no product folder added.
// Otherwise the system's base folder is used: on Linux without xdg_config, a home of /home/u and
// no XDG_DATA_HOME give /home/u/.local/share plus xdg_folder.
std::optional<fs::path> DataDir::resolve(HostOs os, const EnvLookup& lookup) const {
  const auto get = [&](std::string_view name) -> std::optional<fs::path> {
    if (name.empty()) return std::nullopt;
    auto value = lookup(name);
    if (value && value->empty()) return std::nullopt;
    return value;
  };
  const auto first_home = [&]() -> std::optional<fs::path> {
    for (const auto var : home_vars) {
      if (auto value = get(var)) return value;
    }
    return std::nullopt;
  };

  if (auto chosen = get(override_var)) return chosen;

  switch (os) {
    case HostOs::Mac: {
      auto base = first_home();
      if (!base) {
        if (!fall_back) return std::nullopt;
        base = fs::path(".");
      }
      return *base / "Library" / "Application Support" / mac_folder;
    }
    case HostOs::Windows: {
      // Unlike on the other systems, the home folder is tried here only when fall_back is set.
      auto base = get("APPDATA");
      if (!base) {
        if (!fall_back) return std::nullopt;
        base = first_home();
        if (!base) base = fs::path(".");
      }
      return *base / windows_folder;
    }
    case HostOs::Linux: {
      auto base = get(xdg_config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME");
      if (!base) {
        const fs::path sub = xdg_config ? fs::path(".config") : fs::path(".local") / "share";
        if (auto home = first_home()) {
          base = *home / sub;
        } else if (fall_back) {
          base = fs::path(".") / sub;
        } else {
          return std::nullopt;
        }
      }
      return *base / xdg_folder;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> DataDir::legacy_name(HostOs os) const {
  if (!legacy) return std::nullopt;
  return os == HostOs::Linux ? legacy->lower : legacy->display;
}

// The old folder is looked for beside the new one, under its legacy name, so the move stays within
// one parent.
void DataDir::move_legacy(const fs::path& folder, HostOs os) const {
  const auto name = legacy_name(os);
  if (!name || !folder.has_parent_path()) return;
  const fs::path old = folder.parent_path() / *name;
  std::error_code ec;
  // Anything at the new path counts, a dangling link included: nothing is merged.
  if (fs::symlink_status(folder, ec).type() != fs::file_type::not_found) return;
  // A link is never followed: moving it would move someone else's folder.
  if (fs::symlink_status(old, ec).type() != fs::file_type::directory) return;
  // A failure (another volume, no access, a race) leaves both as they were.
  fs::rename(old, folder, ec);
}

// The flag is static and so shared by all DataDir objects: only the first call moves anything,
// whatever folder later calls pass. Callers on other threads wait until that move is over.
void DataDir::move_legacy_once(const fs::path& folder) const {
  static std::once_flag once;
  std::call_once(once, [&] { move_legacy(folder); });
}

std::string Product::env_name(std::string_view var) const {
  std::string out(env_prefix);
  out += var;
  return out;
}

std::optional<std::string> Product::env(std::string_view var) const {
  const std::string key = env_name(var);
  const char* value = std::getenv(key.c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::string text(value);
  if (!core::utf8::valid(text)) return std::nullopt;
  return text;
}

std::optional<fs::path> Product::data_dir() const {
  auto folder = data.resolve(build_host, env_path);
  if (!folder) return std::nullopt;
  // The person chose this folder: nothing is moved into it.
  if (env_set(data.override_var)) return folder;
  if (data.legacy) data.move_legacy_once(*folder);
  return folder;
}

// Always gives a path, adding slug so that the product has its own folder inside the shared
// temporary one.
fs::path Product::data_dir_or_temp() const {
  if (auto folder = data_dir()) return *folder;
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return temp / slug;
}

fs::path Product::data_dir_or_current() const {
  if (auto folder = data_dir()) return *folder;
  return fs::path(".");
}

fs::path Product::log_dir() const { return data_dir_or_temp() / "logs"; }

}  // namespace zorl::product
