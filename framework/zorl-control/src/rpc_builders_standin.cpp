// Tool definitions, input schemas and tool results, built with their members in
// ascending byte order so that what is built and what is written agree.
#include <nlohmann/json.hpp>

#include "zorl/control/rpc.hpp"

namespace zorl::control::rpc {

Json tool(std::string_view name, std::string_view title, std::string_view description, Json input_schema, bool changes) {
  Value annotations = Value::object();
  annotations["destructiveHint"] = changes;
  annotations["idempotentHint"] = !changes;
  annotations["openWorldHint"] = false;
  annotations["readOnlyHint"] = !changes;
  annotations["title"] = std::string(title);
  Value v = Value::object();
  v["annotations"] = std::move(annotations);
  v["description"] = std::string(description);
  v["inputSchema"] = std::move(input_schema.get());
  v["name"] = std::string(name);
  v["title"] = std::string(title);
  return Json(std::move(v));
}

Json object(Json properties, std::vector<std::string> required) {
  Value v = Value::object();
  v["additionalProperties"] = false;
  v["properties"] = std::move(properties.get());
  if (!required.empty()) {
    Value names = Value::array();
    for (std::string& name : required) names.push_back(std::move(name));
    v["required"] = std::move(names);
  }
  v["type"] = "object";
  return Json(std::move(v));
}

Json props(std::vector<std::pair<std::string, Json>> pairs) {
  Value v = Value::object();
  for (auto& [name, schema] : pairs) v[name] = std::move(schema.get());
  return Json(std::move(v));
}

Json text_result(std::string_view text, bool is_error) {
  Value item = Value::object();
  item["text"] = std::string(text);
  item["type"] = "text";
  Value v = Value::object();
  v["content"] = Value::array({std::move(item)});
  if (is_error) v["isError"] = true;
  return Json(std::move(v));
}

Json image_result(std::string data, std::string_view media_type, std::string_view caption) {
  Value image = Value::object();
  image["data"] = std::move(data);
  image["mimeType"] = std::string(media_type);
  image["type"] = "image";
  Value text = Value::object();
  text["text"] = std::string(caption);
  text["type"] = "text";
  Value v = Value::object();
  v["content"] = Value::array({std::move(image), std::move(text)});
  return Json(std::move(v));
}

std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += alphabet[n >> 6 & 63];
    out += alphabet[n & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) n |= std::uint32_t{bytes[i + 1]} << 8;
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += rest == 2 ? alphabet[n >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace zorl::control::rpc
