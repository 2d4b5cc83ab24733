// Helpers shared by the tests: a scratch folder removed afterwards, a
// variable set for one scope, and whole-file reads and writes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test_support {

// Ties temporary test state to object lifetime: constructors change the file system or the
// environment and destructors undo it, which is why copying is deleted. The file functions keep no
// state and use binary mode, so bytes pass through without newline translation. Reading a file
// that can't be opened gives an empty string.
class Scratch {
 public:
  Scratch() {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string and the root
    // is taken from it afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavelo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    // With an error code, a failed removal doesn't throw out of the destructor, which would end
    // the process.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& path() const { return root_; }
  std::filesystem::path operator/(std::string_view name) const { return root_ / name; }

 private:
  std::filesystem::path root_;
};

// Sets (or with nullopt unsets) one environment variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // Copied before the change, since setenv may invalidate getenv's pointer. An empty old value
    // is kept as set, distinct from nullopt for unset.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace test_support
