#pragma once

namespace zorl::update::legacy {}  // namespace zorl::update::legacy
