#include "zorl/look/themes.hpp"

#include <array>
#include <string>

#include "embedded.hpp"

namespace zorl::look::themes {
namespace {

theme::files::Source source(std::string_view name) {
  for (const auto& d : detail::documents) {
    if (d.name == name) return {std::string(d.name), std::string(d.text)};
  }
  return {};
}

}  // namespace

const std::vector<theme::files::Source>& shared() {
  static const std::vector<theme::files::Source> list = [] {
    std::vector<theme::files::Source> out;
    for (std::size_t i = 0; i < 23; ++i) out.push_back({std::string(detail::documents[i].name), std::string(detail::documents[i].text)});
    return out;
  }();
  return list;
}

std::vector<theme::files::Source> classic(std::string_view key) {
  struct Row {
    std::string_view key, first, second;
  };
  static constexpr std::array<Row, 3> rows{{{"vellumor", "vellumor-cool-white", "vellumor-graphite"},
                                            {"tavelo", "tavelo-chambray", "tavelo-denim"},
                                            {"quorrin", "quorrin-process-dark", "quorrin-process-light"}}};
  for (const auto& r : rows) {
    if (r.key == key) return {source(r.first), source(r.second)};
  }
  return {};
}

bool install_with_classic(std::string_view key) {
  std::vector<theme::files::Source> all = shared();
  for (auto& s : classic(key)) all.push_back(std::move(s));
  return theme::files::install_builtin(all);
}

}  // namespace zorl::look::themes
