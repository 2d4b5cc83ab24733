// What the export and worksheet tests share: designs with stops, cut-line and reference
// objects, and the outside programs that read what was written (Python's zlib for PNG
// files, xmllint for HTML and SVG, rsvg-convert for drawings), each test skipped where
// the program is missing.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "design/design.hpp"
#include "formats/formats.hpp"
#include "state_support.hpp"

namespace export_test {

using namespace tavelo;
namespace fs = std::filesystem;

// `count` run lines 3 mm apart on thread 0, a stop after each object listed.
inline design::Design lines(std::string name, int count, std::vector<int> stops_after = {}) {
  design::Design d = state_test::design_with(std::move(name), count);
  for (const int i : stops_after) d.objects[static_cast<std::size_t>(i)].seq.stop_after = true;
  return d;
}

inline std::vector<design::Node> square(double x, double y, double side) {
  using design::Node;
  return {Node::corner({x, y}), Node::corner({x + side, y}), Node::corner({x + side, y + side}),
          Node::corner({x, y + side})};
}

// A closed outline with the given role (none: an applique without a role).
inline ObjectId add_piece(design::Design& d, std::optional<design::RoleKind> role, double x = 20.0) {
  const ObjectId id = role ? d.add(design::Path{square(x, 0.0, 8.0), true}, design::Style::Run, ThreadIndex{0})
                           : d.add(design::Area{{square(x, 0.0, 8.0)}}, design::Style::Applique, ThreadIndex{0});
  d.get(id)->set_role(role);
  return id;
}

inline bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string quoted(const fs::path& path) {
  std::string out = "'";
  for (const char c : path.string()) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

inline int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// What a command prints on both its outputs.
inline std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return "could not start: " + command;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// xmllint's HTML parser answers 0 whatever it meets, so a page is clean when it says nothing.
inline std::string html_complaints(const fs::path& page) { return output_of("xmllint --html --noout " + quoted(page)); }

// Python's zlib reads the PNG: signature, every chunk's CRC, the IHDR size, and the
// image data inflating to exactly the rows it announces. Prints "W H" on success.
inline std::string python_png_size(const fs::path& png, const fs::path& out) {
  const std::string script =
      "import struct, sys, zlib\n"
      "b = open(sys.argv[1], 'rb').read()\n"
      "assert b[:8] == b'\\x89PNG\\r\\n\\x1a\\n', 'signature'\n"
      "i, idat, size = 8, b'', None\n"
      "while i < len(b):\n"
      "    n, = struct.unpack('>I', b[i:i+4]); kind = b[i+4:i+8]; body = b[i+8:i+8+n]\n"
      "    crc, = struct.unpack('>I', b[i+8+n:i+12+n])\n"
      "    assert zlib.crc32(kind + body) == crc, kind\n"
      "    if kind == b'IHDR': size = struct.unpack('>II', body[:8]); depth, colour = body[8], body[9]\n"
      "    if kind == b'IDAT': idat += body\n"
      "    i += 12 + n\n"
      "w, h = size\n"
      "channels = {2: 3, 6: 4}[colour]\n"
      "assert len(zlib.decompress(idat)) == h * (1 + w * channels * depth // 8)\n"
      "open(sys.argv[2], 'w').write('%d %d' % (w, h))\n";
  const fs::path script_file = out.parent_path() / "png_check.py";
  std::ofstream(script_file) << script;
  if (run("python3 " + quoted(script_file) + " " + quoted(png) + " " + quoted(out)) != 0) return "unreadable";
  std::ifstream in(out);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The PNG a worksheet embeds, taken out of its data URL by Python and written to `png`.
inline bool python_extract_preview(const fs::path& html, const fs::path& png) {
  const fs::path script_file = png.parent_path() / "extract.py";
  std::ofstream(script_file) << "import base64, re, sys\n"
                                "page = open(sys.argv[1], encoding='utf-8').read()\n"
                                "m = re.search(r'data:image/png;base64,([A-Za-z0-9+/=]+)', page)\n"
                                "open(sys.argv[2], 'wb').write(base64.b64decode(m.group(1), validate=True))\n";
  return run("python3 " + quoted(script_file) + " " + quoted(html) + " " + quoted(png)) == 0;
}

inline std::vector<std::uint8_t> bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The names in a folder, sorted.
inline std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

inline std::vector<std::string> toast_texts(const tavelo::app::App& app) {
  std::vector<std::string> out;
  for (const auto& t : app.toasts) out.push_back((t.error ? "error: " : "") + t.text);
  return out;
}

}  // namespace export_test
