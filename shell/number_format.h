#pragma once
// Decimal numbers with a comma before each group of three digits: 1,000,000.

#include <cstdint>
#include <string>

namespace vk {

std::string GroupDigits(std::int64_t value);

} // namespace vk
