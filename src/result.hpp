// The result and error types every fallible engine operation returns.
#pragma once

#include "zorl/product/error.hpp"

namespace tavelo {

using Error = zorl::product::Error;
template <class T>
using Result = zorl::product::Result<T>;
using Status = zorl::product::Status;
using zorl::product::fail_with;

}  // namespace tavelo
