#pragma once

namespace zorl::update::fetch {}  // namespace zorl::update::fetch
