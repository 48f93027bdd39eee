#pragma once
// Small documents and display settings for the schema geometry tests.
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "model/settings/Colors2D.h"
#include "model/settings/SchemaSettings.h"

// Installs its own display settings for the life of a test.
class TScopedParams2D {
public:
    TScopedParams2D() : m_saved(Params2D) { Params2D = &Params; }
    ~TScopedParams2D() { Params2D = m_saved; }
    TScopedParams2D(const TScopedParams2D&) = delete;
    TScopedParams2D& operator=(const TScopedParams2D&) = delete;
    TParams2D Params;

private:
    TParams2D* m_saved;
};

// The display settings a test's view or context draws with, under the name
// the tests give them.
struct TSettingsParams {
    explicit TSettingsParams(TSchemaSettings& Settings) : Params(Settings.Params) { }
    TParams2D& Params;
};

inline TUzel* AddUzelAt(TDocumentState& Doc, int Number, double X2D, double Y2D)
{
    auto* u = new TUzel(&Doc.Mine(), Number);
    u->SetMovedOnSchema(true);
    u->SetX2D(float(X2D));
    u->SetY2D(float(Y2D));
    return u;
}

inline TBranch* AddBranch(TDocumentState& Doc, int Number, int Begin, int End)
{
    auto* w = new TBranch(&Doc.Mine(), Number, Begin, End);
    Doc.SetBranchOnSchema(true, w, false);
    return w;
}
