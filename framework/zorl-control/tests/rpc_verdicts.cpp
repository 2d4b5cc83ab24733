// Reads one case a line, {"schema": …, "arguments": …}, and writes one verdict a line,
// {"passes": …, "sentence": …}, so that another schema validator can be held against the
// argument check (rpc_schema_check.py).
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "zorl/control/rpc.hpp"

namespace rpc = zorl::control::rpc;
namespace json = zorl::core::json;

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    auto parsed = json::parse(line, json::Duplicates::Reject);
    if (!parsed || !parsed->is_object() || !parsed->contains("schema") || !parsed->contains("arguments")) {
      std::cerr << "not a case: " << line << "\n";
      return 2;
    }
    rpc::Value definition = rpc::Value::object();
    definition["name"] = "t";
    definition["inputSchema"] = (*parsed)["schema"];
    const auto why = rpc::check_arguments(rpc::Value::array({definition}), "t", (*parsed)["arguments"]);
    rpc::Value verdict = rpc::Value::object();
    verdict["passes"] = !why;
    verdict["sentence"] = why.value_or("");
    std::cout << zorl::control::protocol::write(verdict) << "\n";
  }
  return 0;
}
