#pragma once
// STAND-IN, to be replaced by the diameter-colour table. The replacement
// keeps these names.
class TMine;

class TDiamColorController {
public:
    explicit TDiamColorController(TMine* Mine) : m_mine(Mine) {}
    TMine* Mine() const { return m_mine; }
    // Called by the mine after reading its stream.
    void RebuildFromPipes() {}

private:
    TMine* m_mine = nullptr;
};
