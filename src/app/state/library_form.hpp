#pragma once

namespace tavelo::app {}
