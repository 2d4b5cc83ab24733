/*
 * Answers the window-system hooks off a Mac: scripted actions fail with a sentence naming what was
 * asked, while the product record and the process exit work as usual.
 */
#include "zorl/mac/hooks.hpp"

#include <atomic>
#include <cstdlib>
#include <string>

namespace zorl::mac {
namespace {

std::atomic<const product::Product*> installed{nullptr};

constexpr std::string_view mac_only = "only on a Mac";

}  // namespace

void install(const product::Product& record) noexcept {
  // The exchange succeeds only while the slot is null, so one caller wins even across threads.
  // Only the address is kept: the record must outlive its use through `product()`.
  const product::Product* expected = nullptr;
  installed.compare_exchange_strong(expected, &record);
}

const product::Product* product() noexcept { return installed.load(); }

core::Status close_button() {
  return core::fail_with("the close button is scripted " + std::string(mac_only));
}

core::Status pick_menu_item(std::string_view item) {
  return core::fail_with("the menu bar (" + std::string(item) + ") is scripted " + std::string(mac_only));
}

core::Status send_open_documents() {
  return core::fail_with("opening files as Finder does works " + std::string(mac_only));
}

void terminate() noexcept { std::_Exit(0); }

}  // namespace zorl::mac
