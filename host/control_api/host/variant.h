// Values that cross the dispatch interface, the property bag and events.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace host {

// Empty, boolean, 16-bit integer, 32-bit integer, single, double, text.
using Variant =
    std::variant<std::monostate, bool, std::int16_t, std::int32_t, float, double, std::u16string>;

// An event argument passed by reference: the handler may assign through it.
using ByRef = std::variant<std::int16_t*, std::int32_t*, float*, bool*, std::u16string*>;

}  // namespace host
