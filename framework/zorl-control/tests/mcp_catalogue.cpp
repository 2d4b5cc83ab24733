// Writes the MCP tool catalogue of an application with three views, each taking params,
// to the file named on the command line, so that another JSON Schema reader can check it.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/control/mcp.hpp"
#include "zorl/control/methods.hpp"
#include "zorl/product/product.hpp"

namespace {

namespace protocol = zorl::control::protocol;
namespace mcp = zorl::control::mcp;
namespace schema = zorl::commands::schema;

zorl::product::Product product() {
  zorl::product::Product p{};
  p.name = "Tavelo";
  p.slug = "tavelo";
  p.version = "0.11.0";
  return p;
}

// Every kind of parameter schema the command table can describe, spread over three views.
std::vector<protocol::View> views() {
  return {
      protocol::View{.name = "design", .help = "The design as a whole", .tool = true}.with_params(
          schema::Schema()
              .prop("units", schema::OneOf{.choices = {"mm", "in"}}, "Lengths in these units")
              .prop("detail", schema::Boolean{}, "With every stitch")),
      protocol::View{.name = "objects", .help = "Its objects, front to back", .tool = true}.with_params(
          schema::Schema()
              .prop("limit", schema::Integer{.min = 1, .max = 5000}, "At most this many objects")
              .prop("ids", schema::List{.min_items = 1, .max_items = 100, .items = schema::Integer{.min = 0}},
                    "Only these objects")
              .required_prop("order", schema::Text{.min_len = 1, .max_len = 20}, "Sort key")),
      protocol::View{.name = "hoop", .help = "The hoop and its placement", .tool = true}.with_params(
          schema::Schema()
              .prop("margin", schema::Number{.min = 0.0, .max = 50.5}, "Millimetres kept clear")
              .prop("area", schema::Schema().prop("width", schema::Number{}).prop("height", schema::Number{}),
                    "A region")),
  };
}

// Answers the capabilities question the agent asks when it is made.
class Fixed final : public mcp::Backend {
 public:
  mcp::Delivery request(std::string_view method, const protocol::Value&) override {
    if (method != "control.capabilities") return std::unexpected("not asked here");
    return protocol::Json(protocol::ok(protocol::capabilities_record(product(), views(), false).get()));
  }
  std::string_view phrase() const override { return "headless (no window)"; }
  bool window() const override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
    return 2;
  }
  mcp::Agent agent = mcp::Agent::make(product(), std::make_unique<Fixed>());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << protocol::write(agent.list().get()) << '\n';
  out.close();
  if (!out) {
    std::fprintf(stderr, "couldn't write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
