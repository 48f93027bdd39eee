/*
 * Builds a document whose mine holds exactly the requested number of workings, if the grid can
 * hold that many. A fixed-seed pseudo-random sequence makes every call with the same count give
 * the same mine. Four seams come first, so each working's layer index 0–3 names one of them.
 * Workings then join each grid node to its right and lower neighbour in row order until the count
 * is reached.
 */
#pragma once
// A plain generated mine for the benchmarks: nodes on a jittered grid,
// workings along its rows and columns, laid fire pipes of a few diameters,
// some equipment and some gas pipes, every working on the schema.
#include "Branch.h"
#include "DeviceKinds.h"
#include "DocumentState.h"
#include "Layers.h"
#include "Mine.h"
#include "MineLists.h"
#include "Pipe.h"
#include "Uzel.h"

#include <cstdint>
#include <memory>

inline std::unique_ptr<TDocumentState> GenerateMine(int workings)
{
    auto doc = std::make_unique<TDocumentState>();
    TMine& mine = doc->Mine();
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The shift drops the low 8 bits of the state.
        return seed >> 8;
    };
    for (int i = 0; i < 4; ++i) {
        auto* seam = new TLayer(&mine);
        seam->SetName(QStringLiteral("Пласт %1").arg(i + 1));
    }
    // A grid of w x h nodes has about 2wh edges.
    int width = 1;
    // Smallest width with 2·w² ≥ workings: for 100, w = 8, since 2·49 = 98 falls short.
    while (2 * width * width < workings)
        ++width;
    // One row more than the count needs: 100 workings at width 8 give (100+15)/16+1 = 8 rows, an
    // 8x8 grid with 112 edges.
    const int height = (workings + 2 * width - 1) / (2 * width) + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Nodes are numbered from 1, row by row; the workings below find their ends by the
            // same formula.
            auto* u = new TUzel(&mine, 1 + y * width + x);
            u->SetX(x * 120.0 + (next() % 1000) / 100.0);
            u->SetY(y * 90.0 + (next() % 1000) / 100.0);
            u->SetZ(-200.0 - (next() % 5000) / 10.0);
        }
    static const int diameters[] = {108, 159, 219, 273};
    int made = 0;
    for (int y = 0; y < height && made < workings; ++y)
        for (int x = 0; x < width && made < workings; ++x)
            for (int dir = 0; dir < 2 && made < workings; ++dir) {
                const int from = 1 + y * width + x;
                const int to = dir == 0 ? from + 1 : from + width;
                // The last column has no right neighbour and the last row no lower one; these are
                // skipped without counting toward `made`.
                if ((dir == 0 && x + 1 >= width) || (dir == 1 && y + 1 >= height))
                    continue;
                ++made;
                auto* b = new TBranch(&mine, made, from, to);
                b->SetRemark(QStringLiteral("Выработка №%1").arg(made));
                b->SetLayerIndex(int(next() % 4));
                b->SetAirFlow((next() % 300) / 10.0);
                auto* fire = static_cast<TWaterPipe*>(b->Pipes()[0]);
                fire->SetPresent(true);
                fire->SetDiameter(diameters[next() % 4]);
                fire->SetWall(4 + int(next() % 4));
                // Equipment follows the working's number, so working 20 gets both a crane and a
                // gate, at different positions.
                if (made % 5 == 0) {
                    auto* crane = static_cast<TCrane*>(CreateDevice(b, fire, dkCrane));
                    crane->SetNumber(100000 + made);
                    crane->SetPosition(0.5);
                    crane->SetModel(QStringLiteral("Кран ПК-50"));
                }
                if (made % 20 == 0) {
                    auto* gate = CreateDevice(b, fire, dkGate);
                    gate->SetNumber(200000 + made);
                    gate->SetPosition(0.25);
                }
                if (made % 50 == 0) {
                    auto* pump = static_cast<TPump*>(CreateDevice(b, fire, dkPump));
                    pump->SetNumber(300000 + made);
                    pump->SetPosition(0.75);
                    pump->SetCharacteristic(1, 120);
                    pump->SetCharacteristic(2, 130);
                }
                if (made % 30 == 0) {
                    auto* gas = new TGasPipe(b);
                    gas->SetNumber(1);
                    gas->SetDiameter(325);
                    auto* slit = CreateDevice(b, gas, dkSlit);
                    slit->SetNumber(400000 + made);
                    slit->SetPosition(0.4);
                }
                doc->SetBranchOnSchema(true, b, false);
            }
    return doc;
}
