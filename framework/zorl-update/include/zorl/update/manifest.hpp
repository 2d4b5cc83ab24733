// One release as the update feed describes it, once its signature has been checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorl::update::manifest {

struct Manifest {
  std::string version;  // "major.minor.patch"
  std::int64_t date = 0;  // release time, seconds since 1970 (UTC)
  std::string channel;
  std::string platform;
  std::string url;
  std::uint64_t size = 0;  // bytes of the download
  std::string sha256;
  std::string min_os;
  std::string notes;  // release notes as shown to the person; may be empty
  std::optional<std::string> min_auto;
  friend bool operator==(const Manifest&, const Manifest&) = default;
};

}  // namespace zorl::update::manifest
