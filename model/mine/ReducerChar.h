#pragma once
// Characteristic table of a hydro-reducer model: for each pressure row an
// inlet and a locking pressure, for each flow column a flow, and the outlet
// pressure at every row and column. Pressures in atmospheres, flows in m3/h.
#include <QByteArray>
#include <QString>

#include <vector>

class TByteReader;
class TByteWriter;

class TReducerCharacter {
public:
    explicit TReducerCharacter(int NP = 0, int NQ = 0);

    int NP() const { return m_np; }
    int NQ() const { return m_nq; }

    // Values at indices that remain are kept, new ones are zero; a negative
    // count is taken as zero.
    void SetSize(int NP, int NQ);
    void SetPCount(int NP) { SetSize(NP, m_nq); }
    void SetQCount(int NQ) { SetSize(m_np, NQ); }
    // The 2 x 2 table every new reducer starts with; the model name is kept.
    void SetDefaults();

    const QString& Model() const { return m_model; }
    void SetModel(const QString& Model) { m_model = Model; }

    double Pin(int i) const { return m_pin.at(i); }
    void SetPin(int i, double Value) { m_pin.at(i) = Value; }
    double Plock(int i) const { return m_plock.at(i); }
    void SetPlock(int i, double Value) { m_plock.at(i) = Value; }
    double Q(int j) const { return m_q.at(j); }
    void SetQ(int j, double Value) { m_q.at(j) = Value; }
    double Pout(int i, int j) const { return m_pout.at(i).at(j); }
    void SetPout(int i, int j, double Value) { m_pout.at(i).at(j) = Value; }
    const std::vector<double>& PoutRow(int i) const { return m_pout.at(i); }

    // Outlet pressures for locking pressure P, by linear interpolation between
    // the two rows whose locking pressures bracket it. Outside the table (or
    // for an empty table or a P that is not a number) Index is -1, OutletRow
    // empty, Exact true, and InletPressure is left as it was.
    void Interpolate(double LockPressure, double& InletPressure,
                     std::vector<double>& OutletRow, bool& Exact, int& Index) const;

    // The record inside a reducer's device record; its layout is the same in
    // every format version that carries it. A bad record leaves this object
    // unchanged and throws EReadError.
    void LoadFromStream(TByteReader& Stream, int Version);
    void SaveToStream(TByteWriter& Stream, int Version) const;

    // ".rdc" file: signature, then one record. Loading throws EFOpenError,
    // EFileStreamError for another signature (also for a file shorter than
    // it), EFReadError naming the file for a short or impossible record.
    // Saving replaces the file only when everything was written, else
    // throws EFCreateError.
    void LoadFromFile(const QString& FileName);
    void SaveToFile(const QString& FileName) const;

    void Assign(const TReducerCharacter& Source) { *this = Source; }

    bool operator==(const TReducerCharacter&) const = default;

private:
    std::vector<double> m_pin;
    std::vector<double> m_plock;
    std::vector<double> m_q;
    std::vector<std::vector<double>> m_pout;
    int m_nq = 0;
    int m_np = 0;
    QString m_model;
};

// The 16 bytes every ".rdc" file begins with.
QByteArray ReducerFileSignature();
