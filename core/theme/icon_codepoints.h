#pragma once
// The table of Material Icons names and their code points (the same in the
// filled, outlined and round fonts).
#include <span>
#include <string_view>

namespace Icons
{

struct IconCodepoint
{
    const char* name;
    char32_t codepoint;
};

// Every known icon, sorted by name.
std::span<const IconCodepoint> codepointTable();

// 0 when the name is not in the table.
char32_t lookupCodepoint(std::string_view name);

} // namespace Icons
