#include "tools/minegen/StarterDatabase.h"

#include "model/catalogues/ReducerDatabase.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"

#include <QDir>
#include <QSet>

#include <cmath>

namespace {

// The file keeps three decimals: the store holds what it will read back.
double Thousandths(double Value)
{
    return std::nearbyint(Value * 1000) / 1000;
}

double RoundUp(double Value, double Step)
{
    return std::ceil(Value / Step) * Step;
}

std::unique_ptr<TPumpStore> PumpCurve(const TPump& Pump)
{
    auto store = std::make_unique<TPumpStore>(Pump.Model());
    const double q1 = Pump.Q1(), q2 = Pump.Q2();
    const auto head = [&](double q) {
        const double s = q / 3600;
        return Thousandths(Pump.A() - Pump.B() * s * s);
    };
    // Both operating points, with points before, between and beyond them:
    // enough for the spline to follow the parabola. None at zero flow: the
    // pump dialog starts its first operating point just below the first
    // point's flow, which would be a negative flow there.
    const double flows[] = {q1 / 2, q1, (q1 + q2) / 2, q2, q2 * 1.2};
    store->Points.BeginUpdate();
    for (double q : flows)
        store->Points.Add({Thousandths(q), head(q)});
    store->Points.EndUpdate();
    store->MaxQ = RoundUp(q2 * 1.5, 50);
    store->MaxH = RoundUp(Pump.A() * 1.25, 50);
    return store;
}

} // namespace

TStarterDatabase StarterDatabaseOf(const TMine& Mine)
{
    TStarterDatabase db;
    QSet<QString> pumps, reducers;
    for (const TMineObject* o : Mine.Branches())
        for (const TPipe* pipe : static_cast<const TBranch*>(o)->Pipes())
            for (const TMineObject* d : pipe->Devices()) {
                if (const auto* pump = dynamic_cast<const TPump*>(d)) {
                    if (!pump->Model().isEmpty() && !pumps.contains(pump->Model())) {
                        pumps.insert(pump->Model());
                        db.Pumps.push_back(PumpCurve(*pump));
                    }
                } else if (const auto* reducer = dynamic_cast<const TReducer*>(d)) {
                    if (reducer->HasCharacter() && !reducers.contains(reducer->Model())) {
                        reducers.insert(reducer->Model());
                        TReducerCharacter c = reducer->Character();
                        c.SetModel(reducer->Model());
                        db.Reducers.push_back(c);
                    }
                }
            }
    return db;
}

QStringList WriteStarterDatabase(const TStarterDatabase& Database, const QString& Folder)
{
    QDir().mkpath(Folder);
    QStringList written;
    for (const auto& pump : Database.Pumps) {
        const QString file = JoinPumpPath(Folder, pump->Name + PumpFileExtension());
        pump->SaveToFile(file);
        written << file;
    }
    QSet<QString> given;
    for (const TReducerCharacter& reducer : Database.Reducers) {
        // Named as a fresh save would name them, whatever the folder held.
        const QString file =
            NewReducerFileName(Folder, reducer.Model(), given, [](const QString&) { return false; });
        given.insert(file);
        reducer.SaveToFile(file);
        written << file;
    }
    return written;
}
