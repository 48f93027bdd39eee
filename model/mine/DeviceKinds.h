#pragma once
// The ten kinds of equipment with their parameters and record tails. Every
// setter compares first and reports a change with its kind: water-side
// parameters 1, manometer readings and everything gas-side 0.
#include "model/mine/Device.h"
#include "model/mine/ReducerChar.h"

#include <cstdint>
#include <vector>

class TPump : public TDevice {
public:
    TPump(TBranch* Branch, TPipe* Pipe) : TDevice(Branch, Pipe) {}
    TDeviceKind GetKind() const override { return dkPump; }

    // Index 1..6: Q1, H1, Q2, H2, A, B (head H = A - B*Q²).
    double Characteristic(int Index) const;
    void SetCharacteristic(int Index, double Value);
    double Q1() const { return m_ch[0]; }
    double H1() const { return m_ch[1]; }
    double Q2() const { return m_ch[2]; }
    double H2() const { return m_ch[3]; }
    double A() const { return m_ch[4]; }
    double B() const { return m_ch[5]; }
    // 0 towards the working's end node, 1 towards its begin node.
    std::uint8_t Direction() const { return m_direction; }
    void SetDirection(std::uint8_t Value);
    bool Off() const { return m_off; }
    void SetOff(bool Value);
    // Index 1 before the pump, 2 after it.
    double Manometer(int Index) const;
    void SetManometer(int Index, double Value);
    double ManometerBefore() const { return m_manometer[0]; }
    double ManometerAfter() const { return m_manometer[1]; }

    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

private:
    double m_ch[6] = {0, 0, 0, 0, 0, 0};
    std::uint8_t m_direction = 0;
    bool m_off = false;
    double m_manometer[2] = {0, 0};
};

class TReducer : public TDevice {
public:
    // The characteristic starts as the 2 x 2 default table.
    TReducer(TBranch* Branch, TPipe* Pipe);
    TDeviceKind GetKind() const override { return dkReducer; }

    const TReducerCharacter& Character() const { return m_character; }
    void SetCharacter(const TReducerCharacter& Value);
    bool HasCharacter() const { return m_hasCharacter; }
    void SetHasCharacter(bool Value);
    // Atmospheres.
    double LockPressure() const { return m_lockPressure; }
    void SetLockPressure(double Value);
    bool Off() const { return m_off; }
    void SetOff(bool Value);
    std::uint8_t Direction() const { return m_direction; }
    void SetDirection(std::uint8_t Value);
    double Manometer(int Index) const;
    void SetManometer(int Index, double Value);
    double ManometerBefore() const { return m_manometer[0]; }
    double ManometerAfter() const { return m_manometer[1]; }

    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

private:
    void ReadOldBlock(TByteReader& Stream);

    TReducerCharacter m_character;
    bool m_hasCharacter = false;
    bool m_off = false;
    std::uint8_t m_direction = 0;
    double m_lockPressure = 0;
    double m_manometer[2] = {0, 0};
};

class TGate : public TDevice {
public:
    TGate(TBranch* Branch, TPipe* Pipe) : TDevice(Branch, Pipe) {}
    TDeviceKind GetKind() const override { return dkGate; }

    bool Closed() const { return m_closed; }
    void SetClosed(bool Value);
    // Set by the pipeline check; never stored, never cleared by it.
    bool ClosedAutomatically() const { return m_closedAutomatically; }
    void SetClosedAutomatically(bool Value) { m_closedAutomatically = Value; }
    bool IsClosed() const { return m_closed || m_closedAutomatically; }

    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

private:
    bool m_closed = false;
    bool m_closedAutomatically = false;
};

// A consumer tap: fire hydrant, water curtain, automatic extinguishing
// installation or technological consumer.
class TCrane : public TDevice {
public:
    TCrane(TBranch* Branch, TPipe* Pipe) : TDevice(Branch, Pipe) {}
    TDeviceKind GetKind() const override { return dkCrane; }

    bool ConsumptionOn() const { return m_consumptionOn; }
    void SetConsumptionOn(bool Value);
    // 0 fire hose, 1 water curtain, 2 automatic installation, 3 technology.
    std::uint8_t Method() const { return m_method; }
    void SetMethod(std::uint8_t Value);
    bool WasherInstalled() const { return m_washerInstalled; }
    void SetWasherInstalled(bool Value);
    // mm; equal within the relative tolerance of SameValue.
    double WasherDiameter() const { return m_washerDiameter; }
    void SetWasherDiameter(double Value);
    double Manometer() const { return m_manometer; }
    void SetManometer(double Value);
    // m³/h.
    double Flow() const { return m_flow; }
    void SetFlow(double Value);
    // Recommended washer 1..9 from a calculation; 0 none.
    int WasherIndex() const { return m_washerIndex; }
    void SetWasherIndex(int Value) { m_washerIndex = Value; }
    // For WasherIndex 1..9: head loss in metres and hole diameter in mm;
    // 0 for any other index.
    double WasherHeadLoss() const;
    double WasherHoleDiameter() const;
    // The low 16 bits of the truncated flow, kept for older readers; taken
    // afresh whenever the crane is written.
    std::uint16_t FlowCopy() const { return m_flowCopy; }
    static std::uint16_t FlowCopyOf(double Flow);

    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

private:
    bool m_consumptionOn = false;
    std::uint8_t m_method = 0;
    mutable std::uint16_t m_flowCopy = 0;
    bool m_washerInstalled = false;
    int m_washerIndex = 0;
    double m_washerDiameter = 5.0;
    double m_manometer = 0;
    double m_flow = 0;
};

// Jet-break reservoir.
class TJetBreakTank : public TDevice {
public:
    TJetBreakTank(TBranch* Branch, TPipe* Pipe) : TDevice(Branch, Pipe) {}
    TDeviceKind GetKind() const override { return dkJetBreakTank; }

    bool BypassFeed() const { return m_bypassFeed; }
    void SetBypassFeed(bool Value);
    double AddPressure() const { return m_addPressure; }
    void SetAddPressure(double Value);
    double Volume() const { return m_volume; }
    void SetVolume(double Value);
    double FeedFlow() const { return m_feedFlow; }
    void SetFeedFlow(double Value);
    double Manometer() const { return m_manometer; }
    void SetManometer(double Value);

    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

private:
    bool m_bypassFeed = false;
    double m_addPressure = 0;
    double m_volume = 0;
    double m_feedFlow = 0;
    double m_manometer = 0;
};

// Two points of the characteristic: P in mm of mercury, Q in m³/h.
class TVacuumPump : public TDevice {
public:
    TVacuumPump(TBranch* Branch, TPipe* Pipe) : TDevice(Branch, Pipe) {}
    TDeviceKind GetKind() const override { return dkVacuumPump; }

    std::int16_t Q1() const { return m_q1; }
    void SetQ1(std::int16_t Value);
    std::int16_t P1() const { return m_p1; }
    void SetP1(std::int16_t Value);
    std::int16_t P2() const { return m_p2; }
    void SetP2(std::int16_t Value);
    std::int16_t Q2() const { return m_q2; }
    void SetQ2(std::int16_t Value);

    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

private:
    std::int16_t m_q1 = 0;
    std::int16_t m_p1 = 0;
    std::int16_t m_p2 = 0;
    std::int16_t m_q2 = 0;
};

class TSlit;

// One well of a cluster. Every change is a change of kind 0 of its slit.
class TSlitParams {
public:
    // Joins the slit's list (a null slit: none).
    explicit TSlitParams(TSlit* Slit);
    // Leaves its slit's list.
    ~TSlitParams();
    TSlitParams(const TSlitParams&) = delete;
    TSlitParams& operator=(const TSlitParams&) = delete;

    TSlit* Slit() const { return m_slit; }
    // Leaves the old slit's list and joins the new one's.
    void SetSlit(TSlit* Value);

    std::int16_t Length() const { return m_length; }
    void SetLength(std::int16_t Value);
    std::int16_t Diameter() const { return m_diameter; }
    void SetDiameter(std::int16_t Value);
    std::int16_t Flow() const { return m_flow; }
    void SetFlow(std::int16_t Value);
    std::int16_t Concentration() const { return m_concentration; }
    void SetConcentration(std::int16_t Value);
    std::int16_t Depression() const { return m_depression; }
    void SetDepression(std::int16_t Value);

    void SaveToStream(TByteWriter& Stream) const;
    void LoadFromStream(TByteReader& Stream);

private:
    void Set(std::int16_t& Field, std::int16_t Value);

    TSlit* m_slit = nullptr;
    std::int16_t m_length = 100;
    std::int16_t m_diameter = 76;
    std::int16_t m_flow = 5;
    std::int16_t m_concentration = 0;
    std::int16_t m_depression = 0;
};

// A cluster of degassing wells; owns them.
class TSlit : public TDevice {
public:
    TSlit(TBranch* Branch, TPipe* Pipe) : TDevice(Branch, Pipe) {}
    // Frees the wells, last first.
    ~TSlit() override;
    TDeviceKind GetKind() const override { return dkSlit; }

    int ParamCount() const { return int(m_params.size()); }
    // Throws EListError outside 0..ParamCount()-1.
    TSlitParams* Param(int Index) const;
    const std::vector<TSlitParams*>& Params() const { return m_params; }

    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

private:
    friend class TSlitParams;
    std::vector<TSlitParams*> m_params;
};

// A connection of gas pipes.
class TConnection : public TDevice {
public:
    TConnection(TBranch* Branch, TPipe* Pipe) : TDevice(Branch, Pipe) {}
    TDeviceKind GetKind() const override { return dkConnection; }

    double Temperature() const { return m_temperature; }
    void SetTemperature(double Value);
    // Mixture flow, m³/min.
    double Flow() const { return m_flow; }
    void SetFlow(double Value);
    // CH4, %.
    double Concentration() const { return m_concentration; }
    void SetConcentration(double Value);

    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

private:
    double m_temperature = 0;
    double m_flow = 0;
    double m_concentration = 0;
};

// A numbered point of a gas pipe.
class TNumberDev : public TDevice {
public:
    TNumberDev(TBranch* Branch, TPipe* Pipe) : TDevice(Branch, Pipe) {}
    TDeviceKind GetKind() const override { return dkNumberDev; }
};

// Fire engine; format versions before 17 cannot hold it.
class TFireMachine : public TDevice {
public:
    TFireMachine(TBranch* Branch, TPipe* Pipe) : TDevice(Branch, Pipe) {}
    TDeviceKind GetKind() const override { return dkFireMachine; }

    double AddPressure() const { return m_addPressure; }
    void SetAddPressure(double Value);
    double Manometer() const { return m_manometer; }
    void SetManometer(double Value);
    // Water carried, m³.
    double Volume() const { return m_volume; }
    void SetVolume(double Value);

    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

private:
    double m_addPressure = 0;
    double m_manometer = 0;
    double m_volume = 0;
};

// The manometer readings a device carries: none, one, or two (before and
// after it).
struct TManometerReadings {
    int Count = 0;
    double First = 0;
    double Second = 0;
};
TManometerReadings ManometerReadings(const TDevice& Device);

// The water pressure may differ on the device's two sides: a closed gate,
// a pump or reducer that is not switched off, a reservoir.
bool SeparatesPressure(const TDevice& Device);
