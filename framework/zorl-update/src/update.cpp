#include "zorl/update/update.hpp"

#include <atomic>

#include <fmt/format.h>

#include "zorl/product/crash.hpp"

namespace zorl::update {

namespace {

// Filled once and never emptied, so a reader that finds it set needs no lock.
std::atomic<const Config*> installed_record{nullptr};

}  // namespace

void install(const Config& record) {
  const Config* expected = nullptr;
  if (installed_record.compare_exchange_strong(expected, &record, std::memory_order_acq_rel)) return;
  if (expected == &record) return;
  product::fail(fmt::format("zorl-update: {}'s update config is installed already; {}'s can't replace it",
                            expected->product.name, record.product.name));
}

const Config& cfg() {
  const Config* record = installed_record.load(std::memory_order_acquire);
  if (record == nullptr) {
    product::fail(
        "zorl-update: no update config is installed. The app calls zorl_update::install(&update::CONFIG) at the "
        "start of main(), and its tests through isolate_data_dir()");
  }
  return *record;
}

bool can_install_itself() { return cfg().installs_itself(); }

}  // namespace zorl::update
