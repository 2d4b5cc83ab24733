// Two products' Classic pairs, embedded for the tests as an application embeds its own.
#pragma once

#include <vector>

#include "zorl/theme/documents.hpp"

namespace zorl::look::test_pairs {

// "vellumor-cool-white", "vellumor-graphite".
const std::vector<theme::files::Source>& vellumor();
// "quorrin-process-dark", "quorrin-process-light".
const std::vector<theme::files::Source>& quorrin();

}  // namespace zorl::look::test_pairs
