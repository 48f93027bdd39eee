#pragma once
// Small mines written as model files, for the tests of the windows.
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <QSaveFile>
#include <QString>

// A chain of `workings` workings over workings + 1 nodes on a grid, one
// seam, and with `devices` a gate valve on every tenth working's laid
// fire-fighting pipe.
inline void FillSampleMine(TDocumentState& doc, int workings,
                           const QString& name = QStringLiteral("Шахта «Северная»"), bool devices = true)
{
    TMine& mine = doc.Mine();
    mine.SetName(name);
    auto* seam = new TLayer(&mine);
    seam->SetName(QStringLiteral("Пласт k5"));
    seam->SetColor(0x0000C0);
    for (int i = 0; i <= workings; ++i) {
        auto* u = new TUzel(&mine, i + 1);
        u->SetX(100.0 * (i % 50));
        u->SetY(80.0 * (i / 50));
        u->SetZ(-300.0 - i % 7);
    }
    for (int i = 0; i < workings; ++i) {
        auto* b = new TBranch(&mine, i + 1, i + 1, i + 2);
        if (i % 3 == 0)
            b->SetRemark(QStringLiteral("Штрек %1").arg(i + 1));
        b->SetLayerIndex(0);
        if (devices && i % 10 == 0) {
            // Laid, so that the schema shows and picks the gate.
            static_cast<TWaterPipe*>(b->Pipes()[0])->SetPresent(true);
            new TGate(b, b->Pipes()[0]);
        }
        doc.SetBranchOnSchema(true, b, false);
    }
}

// Writes the document as a model file of any version.
inline bool WriteModelFile(TDocumentState& doc, const QString& path, int version)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(PackModelFile(version, BuildModelBody(doc, version)));
    return file.commit();
}

inline bool WriteSampleMine(const QString& path, int workings = 20, int version = 17,
                            const QString& name = QStringLiteral("Шахта «Северная»"))
{
    // The program writes device records only in the formats it saves.
    TDocumentState doc;
    FillSampleMine(doc, workings, name, version >= 16);
    return WriteModelFile(doc, path, version);
}
