// The built-in theme documents as the build embedded them, by source name.
#pragma once

#include <array>
#include <string_view>

namespace zorl::look::themes::detail {

struct Document {
  std::string_view name;
  std::string_view text;
};

// The 23 shared documents in their stored order, then the six Classic ones.
extern const std::array<Document, 29> documents;

}  // namespace zorl::look::themes::detail
