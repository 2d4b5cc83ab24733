// The error every fallible operation returns: one plain English sentence for the person.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace zorl::core {

struct Error {
  std::string message;

  Error() = default;
  explicit Error(std::string text) : message(std::move(text)) {}
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using Result = std::expected<T, Error>;

// Success or an error, for operations that return nothing.
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail_with(std::string message) {
  return std::unexpected<Error>(Error(std::move(message)));
}

}  // namespace zorl::core
