#pragma once

namespace zorl::update::helper {}  // namespace zorl::update::helper
