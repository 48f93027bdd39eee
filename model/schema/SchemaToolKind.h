#pragma once
// The schema window's mouse tools, in the order of the tool buttons. The
// command rules see the current one in their snapshot of the window.
enum class TSchemaToolKind { Arrow, Pan, ZoomIn, ZoomOut, TextBlock };
