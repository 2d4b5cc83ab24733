// Writes the known job's worksheet, stitch drawing, cut lines and preview into a folder,
// for the checks that read them with other programs (an HTML parser, an SVG renderer,
// a browser).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/cut_lines.hpp"
#include "formats/formats.hpp"
#include "worksheet/sample.hpp"

namespace {

bool write(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavelo::formats;
  if (argc != 2) {
    std::fprintf(stderr, "usage: worksheet_sample <folder>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const tavelo::worksheet::sample::Job job = tavelo::worksheet::sample::job();
  const std::string page = tavelo::worksheet::html(job.input());
  const auto drawing = write(Format::Svg, job.pattern, job.design.name);
  const std::string cuts = tavelo::formats::cut_lines(job.design, std::nullopt);
  const bool ok = drawing && write(dir / "sunrise.html", page.data(), page.size()) &&
                  write(dir / "sunrise.svg", drawing->data(), drawing->size()) &&
                  write(dir / "sunrise-cut-lines.svg", cuts.data(), cuts.size()) &&
                  write(dir / "sunrise.png", job.png.data(), job.png.size());
  if (!ok) {
    std::fprintf(stderr, "could not write the sample files into %s\n", dir.string().c_str());
    return 1;
  }
  return 0;
}
