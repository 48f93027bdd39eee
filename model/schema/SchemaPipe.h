#pragma once
// The pipe the 2D schema shows of every working: the view, its copies for
// print and export, the overview map and the commands carry it.

// Stored as the settings' pipe index; None shows no pipe and no devices.
enum class TSchemaPipe { None = -1, Fire, Water, Air, Degassing };

// The pipe of a stored index; one outside the kinds shows none.
inline TSchemaPipe SchemaPipeOf(int Index)
{
    return Index >= int(TSchemaPipe::Fire) && Index <= int(TSchemaPipe::Degassing) ? TSchemaPipe(Index)
                                                                                    : TSchemaPipe::None;
}
