// Test helpers for JSON forms: reading the way design files are read, error texts and
// compact bytes.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "zorl/core/json.hpp"

namespace tavelo::design::testing {

namespace json = zorl::core::json;

template <class T>
zorl::core::Result<T> read(const std::string& text) {
  return json::from_document<T>(text);
}

// The reader's message, or "(read)" when the text reads.
template <class T>
std::string error_of(const std::string& text) {
  auto r = read<T>(text);
  return r ? std::string("(read)") : r.error().message;
}

template <class T>
std::string compact(const T& v) {
  return json::to_text(v, json::Layout::Compact);
}

}  // namespace tavelo::design::testing
