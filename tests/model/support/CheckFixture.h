/*
 * Test helpers for the checks on small mines built in code. TLines wraps message lines so that
 * gtest prints them one per line when a comparison fails. TFakeProgress and TFakeHost stand in for
 * the progress display and the document window, counting calls and keeping their last arguments
 * for tests to inspect. TCheckBed owns a mine, a message list and a busy counter, and builds
 * TDocumentChecks on them; it also offers shortcuts for adding nodes, workings, pipes and devices.
 */
#pragma once
// Small mines built in code for the checks, with fakes of the document
// window and the frame window's progress.
#include "model/base/Progress.h"
#include "model/checks/CheckMessages.h"
#include "model/checks/DocumentChecks.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <QStringList>

#include <functional>
#include <ostream>
#include <memory>
#include <stdexcept>

// Message lines that print readably when a test fails.
struct TLines {
    // The constructor is not explicit, so a braced list of strings compares directly with Lines().
    TLines(QStringList Lines = {}) : L(std::move(Lines)) {}
    friend bool operator==(const TLines& A, const TLines& B) { return A.L == B.L; }
    // gtest calls PrintTo to show the lines, each quoted on its own indented line.
    friend void PrintTo(const TLines& V, std::ostream* Os)
    {
        for (const QString& s : V.L)
            *Os << "\n    \"" << s.toStdString() << '"';
    }
    // Keeps the lines from index Pos onward, so a test can skip leading lines.
    TLines mid(int Pos) const { return TLines(L.mid(Pos)); }
    QStringList L;
};

class TFakeProgress : public IProgress {
public:
    void StartProgress(const QString& Text, int Min, int Step, int Max) override
    {
        ++Starts;
        StartText = Text;
        this->Min = Min;
        this->Step = Step;
        this->Max = Max;
        // Starting a progress moves the position back to Min.
        Position = Min;
        Running = true;
    }
    void SetStatusText(const QString& Text) override { Status << Text; }
    void SetProgress(int Pos) override { Position = Pos; }
    void StepProgress(int Delta) override
    {
        // -1 turns throwing off. With 2, the first two calls step and the third throws; StepCalls
        // counts each attempt, including the one that throws.
        if (ThrowAfterSteps >= 0 && StepCalls++ >= ThrowAfterSteps)
            throw std::runtime_error("step failed");
        Position += Delta;
    }
    void EndProgress() override
    {
        ++Ends;
        Running = false;
    }

    int Starts = 0, Ends = 0;
    QString StartText;
    int Min = 0, Step = 0, Max = 0;
    long long Position = 0;
    bool Running = false;
    QStringList Status;
    int ThrowAfterSteps = -1;
    int StepCalls = 0;
};

class TFakeHost : public ICheckHost {
public:
    void ShowTopologyPage() override { ++TopologyPageShown; }
    bool MessagePanelVisible() const override { return PanelVisible; }
    void ShowMessagePanel() override
    {
        ++PanelShown;
        PanelVisible = true;
    }
    void SelectMessageLine(int Row) override { Selected = Row; }

    bool PanelVisible = false;
    int PanelShown = 0;
    int TopologyPageShown = 0;
    // -1 means no line has been selected yet.
    int Selected = -1;
};

struct TCheckBed {
    TMine Mine;
    TMessageList List;
    int Busy = 0;
    // Checks is declared after Mine, List and Busy, so they are already built when it is given
    // references to them.
    TDocumentChecks Checks{Mine, List, Busy};

    // A node at (Number * 10, 0, Z) unless placed elsewhere.
    TUzel* Node(int Number, double Z = 0, bool Surface = false)
    {
        auto* u = new TUzel(&Mine, Number);
        // Only X comes from the number, as 10 per unit; Y is left as the node sets it.
        u->SetX(Number * 10.0);
        u->SetZ(Z);
        if (Surface)
            u->SetSurface(true);
        return u;
    }
    TUzel* NodeAt(int Number, double X, double Y, double Z)
    {
        auto* u = new TUzel(&Mine, Number);
        u->SetX(X);
        u->SetY(Y);
        u->SetZ(Z);
        return u;
    }
    TBranch* Working(int Number, int Begin, int End) { return new TBranch(&Mine, Number, Begin, End); }

    // The working's fire-fighting pipe, laid.
    TWaterPipe* Fire(TBranch* W)
    {
        // The working's first pipe is taken as its water pipe for fire-fighting and marked
        // present.
        auto* p = static_cast<TWaterPipe*>(W->Pipes()[0]);
        p->SetPresent(true);
        return p;
    }
    // A device of the kind on pipe PipeIndex of W; the pipe's devices are
    // kept in order of position, as the editors keep them.
    template <class T = TDevice>
    T* Device(TBranch* W, int Kind, int Number, double Position, int PipeIndex = 0)
    {
        TDevice* d = CreateDevice(W, W->Pipes()[PipeIndex], Kind);
        d->SetNumber(Number);
        d->SetPosition(Position);
        W->Pipes()[PipeIndex]->Devices().SortBy(0);
        return static_cast<T*>(d);
    }

    TLines Lines() const { return TLines(List.Lines()); }
};

inline QString ErrorLine(int N, const QString& Text)
{
    // Builds the full text of an expected error line; WarningLine does the same for warnings.
    return QStringLiteral("> [Ошибка %1]: ").arg(N) + Text;
}
inline QString WarningLine(int N, const QString& Text)
{
    return QStringLiteral("> [Предупреждение %1]: ").arg(N) + Text;
}
