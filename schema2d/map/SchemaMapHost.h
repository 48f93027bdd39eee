#pragma once
// What the overview map needs of the schema window it follows.
class QWidget;
class TSchemaView;
struct TMapValue;

class ISchemaMapHost {
public:
    virtual ~ISchemaMapHost() = default;
    // The window the map floats over.
    virtual QWidget& MapOwner() = 0;
    // The schema shown (its document) and scrolled; the map draws with the
    // value it was given, not with the view's.
    virtual TSchemaView& View() = 0;
    // The window's value as now: what a new map starts with.
    virtual TMapValue MapValue() const = 0;
    virtual void ScrollTo(int x, int y) = 0;
};
