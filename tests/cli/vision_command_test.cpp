/*
 * Runs the vision command through cli and keeps the returned status apart from the printed text.
 * The expected sentences are those of a system without Apple's Vision: the command first prints
 * that both services are not available, then fails with the text recognition error.
 */
#include "cli/vision_command.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "support/scratch.hpp"

namespace tavelo {
namespace {

struct Outcome {
  Status status;
  std::string printed;
};

Outcome run_cli(std::vector<std::string> args) {
  std::FILE* out = std::tmpfile();
  Outcome r{cli(args, out), {}};
  // C requires a flush or a reposition between writing and reading one stream; the rewind also
  // takes reading back to the first byte.
  std::fflush(out);
  std::rewind(out);
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) r.printed.append(buffer, n);
  std::fclose(out);
  return r;
}

TEST(VisionCommand, ReportsTheServicesThenPassesTheirSentencesOn) {
  test_support::Scratch scratch;
  const std::string picture = (scratch / "picture.png").string();
  // The icon command supplies a real PNG, so the test needs no picture of its own.
  ASSERT_TRUE(run_cli({"icon", picture, "--size", "48"}).status);

  const Outcome found = run_cli({"vision", picture});
  ASSERT_FALSE(found.status);
  EXPECT_EQ(found.status.error().message, "text recognition uses Apple's Vision, on a Mac");
  EXPECT_EQ(found.printed, "text recognition: not available, background removal: not available\n");

  // Text recognition fails first, so no mask is asked for or written.
  const std::string mask = (scratch / "mask.png").string();
  const Outcome masked = run_cli({"vision", picture, "--mask", mask});
  ASSERT_FALSE(masked.status);
  EXPECT_EQ(masked.status.error().message, "text recognition uses Apple's Vision, on a Mac");
  EXPECT_FALSE(std::filesystem::exists(mask));

  // A missing or undecodable file fails with the decoder's words before anything is printed.
  for (const std::string& bad : {(scratch / "missing.png").string(), (scratch / "vision-notes.txt").string()}) {
    // Only the text file is created; missing.png stays absent, so the loop covers both a failed
    // read and a failed decode.
    if (bad.ends_with(".txt")) test_support::write_file(bad, "not a picture");
    const Outcome failed = run_cli({"vision", bad});
    ASSERT_FALSE(failed.status) << bad;
    EXPECT_FALSE(failed.status.error().message.empty());
    EXPECT_EQ(failed.printed, "") << bad;
  }
}

}  // namespace
}  // namespace tavelo
