#pragma once
// The modal results the schema's dialogs return to their callers.

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
