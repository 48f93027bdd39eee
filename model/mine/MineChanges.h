#pragma once
// A count of the changes of every mine of the process, moved by each change
// a mine reports (TMine::SetModified(true)): views that keep copies of the
// model compare it to know when to take them anew.
#include <cstdint>

std::uint64_t MineChangeCount();
