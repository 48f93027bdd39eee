#pragma once
// A count of the changes of every mine of the process, moved by each change
// a mine reports (TMine::SetModified(true)): views that keep copies of the
// model compare it to know when to take them anew.
#include <cstdint>

std::uint64_t MineChangeCount();
// Moves the count without marking any mine modified: for changes of what a
// mine looks like that are no edit of the document (colours handed out by
// the diameter table, a loaded file's pipes).
void NoteMineChange();
