#pragma once

#include <optional>
#include <string_view>

// The stored form definition of a form class, looked up by the class name in
// the resources built into the executable; empty when there is none.
std::optional<std::string_view> FindFormResource(std::string_view ClassName);
