// The result and error types every fallible engine operation returns.
#pragma once

#include "zorl/core/error.hpp"

namespace tavelo {

using Error = zorl::core::Error;
template <class T>
using Result = zorl::core::Result<T>;
using Status = zorl::core::Status;
using zorl::core::fail_with;

}  // namespace tavelo
