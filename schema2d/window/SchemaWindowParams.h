#pragma once
// What the schema window and its commands share of the program's settings.
class TParams2D;

// The display settings the window may change; their defaults while the
// program's are not made (tests).
TParams2D& SchemaWindowParams();
