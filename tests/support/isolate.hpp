// For tests that build the App or reach the updater: the process's data folder moved into
// a scratch folder of its own, and Tavelo's update configuration and service settings
// installed as the program entry installs them, so nothing a test does touches the
// person's data folder and nothing reads the records before they are there.
#pragma once

#include <stdlib.h>

#include <filesystem>

#include "support/scratch.hpp"
#include "update/config.hpp"

namespace test_support {

// The scratch data folder, the same for the whole test process; `TAVELO_DATA_DIR` names
// it from the first call on. A test may still point the variable elsewhere for a while.
inline const std::filesystem::path& isolate_data_dir() {
  static const Scratch scratch;
  static const std::filesystem::path folder = [] {
    const std::filesystem::path data = scratch / "data";
    ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
    tavelo::update::install();
    return data;
  }();
  return folder;
}

}  // namespace test_support
