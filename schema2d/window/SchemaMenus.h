#pragma once
// The schema window's menus, toolbars and context menus: the window holds
// each by its enum where it builds it, and the commands reach them so. The
// object names stay on them for stored layouts and for the tests.
#include "model/schema/SchemaCommands.h"
#include "schema2d/tools/SchemaTool.h"

// In the order of the menu bar.
enum class TSchemaMenu { Schema, Edit, View, Mine, Window, Help };
constexpr int SchemaMenuCount = int(TSchemaMenu::Help) + 1;
constexpr int SchemaToolBarCount = int(TSchemaToolBar::Tools) + 1;
constexpr int SchemaContextMenuCount = int(TSchemaContextMenu::TextBlock) + 1;
