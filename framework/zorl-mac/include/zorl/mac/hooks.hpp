// The one place for what only the macOS window system can do: scripting the close
// button and the menu bar, opening documents as Finder does, a unified title bar and
// ending the process from a script. Elsewhere every hook answers in a fixed way, so
// callers need no platform checks of their own.
#pragma once

#include <string_view>

#include "zorl/core/error.hpp"
#include "zorl/product/product.hpp"

namespace zorl::mac {

// Keeps the product record for the hooks; the first call wins, later ones change nothing.
void install(const product::Product& product) noexcept;
// The record kept by `install`, or nullptr before it.
const product::Product* product() noexcept;

// Off a Mac each fails with a sentence ending "only on a Mac", which the workflow
// runner reports as the reason its step failed.
core::Status close_button();
core::Status pick_menu_item(std::string_view item);
core::Status send_open_documents();

// Gives the window a unified title bar. Off a Mac there is nothing to change; the
// context (the window's GUI context, of whatever type the host draws with) is only read.
template <class GuiContext>
void unify_title_bar(const GuiContext& context) noexcept {
  static_cast<void>(context);
}

// Ends the process at once with exit status 0, running no further clean-up.
[[noreturn]] void terminate() noexcept;

}  // namespace zorl::mac
