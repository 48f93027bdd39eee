#pragma once
// What the schema window and its commands share of the program's settings
// and of the window's frames.
class TParams2D;

// The display settings the window may change; their defaults while the
// program's are not made (tests).
TParams2D& SchemaWindowParams();

// The six toolbars above the schema, in the order of their tags.
extern const char* const SchemaToolBarNames[6];
