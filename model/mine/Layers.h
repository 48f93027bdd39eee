#pragma once
// Seams and emergency-plan positions: named, coloured groups of workings.
// A working refers to each by its index in the mine's list.
#include "model/base/Types.h"
#include "model/mine/MineLists.h"
#include "model/mine/MineObject.h"

#include <QString>

class TCustomLayer : public TMineObject {
public:
    // Throws EOwnerError when Mine is null. Visible, white, no name.
    explicit TCustomLayer(TMine* Mine);

    bool Visible() const { return m_visible; }
    void SetVisible(bool Value);
    const QString& Name() const { return m_name; }
    void SetName(const QString& Value);
    TColor Color() const { return m_color; }
    void SetColor(TColor Value);

    double GetX() const override { return 0; }
    double GetY() const override { return 0; }
    double GetZ() const override { return 0; }
    float GetX2D() const override { return 0; }
    float GetY2D() const override { return 0; }
    void SetX(double) override { RaiseCoordinateError(); }
    void SetY(double) override { RaiseCoordinateError(); }
    void SetZ(double) override { RaiseCoordinateError(); }
    void SetX2D(float) override { RaiseCoordinateError(); }
    void SetY2D(float) override { RaiseCoordinateError(); }
    QString GetHint(bool) const override { return QString(); }
    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

    // Leaves the old mine's list and joins the new one's.
    virtual void SetMine(TMine* Mine) = 0;

protected:
    void AssignMine(TMine* Mine);

private:
    bool m_visible = true;
    QString m_name;
    TColor m_color = 0xFFFFFF;
};

// A seam: joins Mine->Layers(). Freeing it renumbers the workings' seams.
class TLayer : public TCustomLayer {
public:
    explicit TLayer(TMine* Mine);
    ~TLayer() override;
    int GetIndex() const override;
    void SetMine(TMine* Mine) override;
};

// A plan position: joins Mine->PLFPositions() and keeps one more number.
class TPLFPosition : public TCustomLayer {
public:
    explicit TPLFPosition(TMine* Mine);
    ~TPLFPosition() override;
    int GetIndex() const override;
    void SetMine(TMine* Mine) override;
    std::int32_t Extra() const { return m_extra; }
    void SetExtra(std::int32_t Value) { m_extra = Value; }
    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

private:
    std::int32_t m_extra = 0;
};

class TLayerList : public TMineObjectList {
public:
    explicit TLayerList(TMine* Mine);
    ~TLayerList() override;
    TLayer* GetItem(int Index) const;
    TLayer* operator[](int Index) const { return GetItem(Index); }

protected:
    void Notify(TMineObject* Item, TListNotification Action) override;

private:
    friend class TMine;
};

class TPLFPositionList : public TMineObjectList {
public:
    explicit TPLFPositionList(TMine* Mine);
    ~TPLFPositionList() override;
    TPLFPosition* GetItem(int Index) const;
    TPLFPosition* operator[](int Index) const { return GetItem(Index); }

protected:
    void Notify(TMineObject* Item, TListNotification Action) override;

private:
    friend class TMine;
};

// Every seam and every plan position of the mine is shown (also when it has
// none): the views filter nothing by group.
bool AllLayersAndPositionsShown(const TMine& Mine);
