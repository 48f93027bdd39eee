#pragma once
// Small helpers shared by the mine model tests.
#include "model/base/ByteStream.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <vector>

// Records every change notification of a mine.
struct TChangeLog {
    explicit TChangeLog(TMine& mine)
    {
        mine.SetOnChange([this](TMine*, int kind) { kinds.push_back(kind); });
    }
    std::vector<int> Take()
    {
        std::vector<int> out;
        out.swap(kinds);
        return out;
    }
    std::vector<int> kinds;
};

inline TUzel* Node(TMine& mine, int number, double x = 0, double y = 0, double z = 0)
{
    auto* u = new TUzel(&mine, number);
    u->SetX(x);
    u->SetY(y);
    u->SetZ(z);
    return u;
}

// Any model list, a node's workings included.
template <class TList> std::vector<const TMineObject*> Items(const TList& list)
{
    return std::vector<const TMineObject*>(list.begin(), list.end());
}

// Hints and other texts format with the C locale's point in these tests.
struct TCLocale {
    TCLocale() { QLocale::setDefault(QLocale::c()); }
};

// Reads into the working a record of its mine's version filled with Pattern
// (0x00 and 0xC1 between them give every stored value something unusual),
// a remark that names the pattern and no pipe records.
inline void ReadUnusualBranch(TBranch& working, unsigned char pattern)
{
    TByteWriter s;
    s.WriteBytes(QByteArray(TBranch::RecordSize(working.Mine()->Version()), char(pattern)));
    WriteStreamString(s, QStringLiteral("Образец %1").arg(int(pattern)));
    s.WriteI32(0);
    TByteReader r(s.Data());
    working.LoadFromStream(r);
}

// The working's own bytes: its record and remark, without the pipes (whose
// colours are drawn at random).
inline QByteArray BranchRecord(const TBranch& working)
{
    TByteWriter s;
    working.SaveToStream(s);
    TByteWriter pipes;
    WritePipes(working, pipes);
    return s.Data().chopped(pipes.Data().size());
}

// The record of a new working that took only Field from the working.
inline QByteArray FieldRecord(const TBranch& working, TBranchField field)
{
    TMine scratch;
    auto* probe = new TBranch(&scratch, 0, 0, 0);
    CopyBranchField(working, *probe, field);
    return BranchRecord(*probe);
}
