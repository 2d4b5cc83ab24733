// Fuzz target of the design-file loader: the input as the text of a .tavel file, with
// or without the envelope.
#include "design_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tavelo::fuzz::load_and_resave(std::string_view(reinterpret_cast<const char*>(data), size));
}
