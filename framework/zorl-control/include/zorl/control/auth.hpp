// The token and discovery files that let a local client find the control server and prove
// it may use it, the token itself, and binding the listening socket to loopback only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <netinet/in.h>
#include <sys/socket.h>

#include "zorl/control/io.hpp"
#include "zorl/core/json.hpp"

namespace zorl::product {
struct Product;
}

namespace zorl::control::auth {

// The control folder inside the data folder.
struct Files {
  std::filesystem::path folder;

  static std::optional<Files> of(const zorl::product::Product& product);
  std::filesystem::path token(std::uint16_t port) const;
  std::filesystem::path discovery() const;
};

// The record of current.json.
struct Discovery {
  std::uint32_t pid = 0;
  std::string app;
  std::string version;
  std::uint64_t started = 0;
  std::uint16_t port = 0;

  core::json::Value to_json() const;
  static std::optional<Discovery> from_json(const core::json::Value& value);
  friend bool operator==(const Discovery&, const Discovery&) = default;
};

inline constexpr std::size_t small_file_limit = 4096;

// 64 lowercase hex digits from the system's random source.
IoResult<std::string> new_token();

// Creates the file readable by the current user only, then writes the bytes and a line feed.
IoResult<void> write_private(const std::filesystem::path& path, std::string_view bytes);

std::optional<std::string> read_small(const std::filesystem::path& path);
std::optional<std::string> read_token(const std::filesystem::path& path);

// Equal byte for byte, in a time that depends only on the longer length.
bool tokens_match(std::string_view a, std::string_view b);

std::optional<Discovery> read_discovery(const Files& files);

// Each removes its file only while it still belongs to this server.
void remove_token_file(const std::filesystem::path& path, std::string_view token);
void remove_discovery(const Files& files, std::uint16_t port, std::string_view token);

// A listening socket on 127.0.0.1: port 0 once (the system picks), else up to `tries`
// ports from `port` on, a busy or forbidden port moving on to the next.
IoResult<Fd> bind_loopback(std::uint16_t port, unsigned tries);

// The bound (or peer) address; only 127.x.x.x and ::1 pass.
IoResult<void> require_loopback(const sockaddr_storage& address);

// The port of a bound socket.
IoResult<std::uint16_t> local_port(int fd);

}  // namespace zorl::control::auth
