#include "model/document/DocumentState.h"

#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"

#include <QFileInfo>

TDocumentState::TDocumentState(const TDocumentOptions& options)
    : m_mine(std::make_unique<TMine>(UntitledMineName())),
      m_schemaBranches(std::make_unique<TInfoBranchList>(m_mine.get())),
      m_format(CurrentFormat()),
      m_fileName(UntitledFileName())
{
    m_mine->SetOnChange([this](TMine*, int kind) { MineChanged(kind); });
    m_mine->SetDefaultKoefR(options.DefaultKoefR);
    ResetColumns(options.TextWidth ? options.TextWidth : TTextWidthFunc(PlainTextWidth));
}

TDocumentState::~TDocumentState()
{
    m_destroying = true;
    m_mine->SetOnChange(nullptr);
    m_schemaBranches.reset();
    m_mine.reset();
}

void TDocumentState::SetFormatVersion(int version)
{
    if (version >= 0 && version < FormatVersionCount)
        m_format = FormatVersions()[size_t(version)];
}

void TDocumentState::MineChanged(int kind)
{
    if (m_destroying)
        return;
    SetModified(true);
    if (kind != 0)
        SetResultsOutdated(true);
}

void TDocumentState::SetModified(bool value)
{
    if (value == m_modified)
        return;
    m_modified = value;
    if (!value)
        m_mine->SetModified(false, 0);
    if (OnModifiedChanged)
        OnModifiedChanged(value);
}

void TDocumentState::SetResultsOutdated(bool value)
{
    if (value == m_resultsOutdated)
        return;
    m_resultsOutdated = value;
    if (OnResultsOutdatedChanged)
        OnResultsOutdatedChanged(value);
}

void TDocumentState::ResetColumns(const TTextWidthFunc& textWidth)
{
    for (TColumnArray* a : {&UzelCols, &BranchCols, &HydroBranchCols}) {
        a->InitColumns();
        a->InitColumnCaptions();
        a->ComputeColumnWidths(textWidth);
    }
}

void TDocumentState::SetBranchColorMode(std::uint8_t mode)
{
    if (mode == m_branchColorMode)
        return;
    m_branchColorMode = mode;
    SetModified(true);
    if (OnBranchColorModeChanged)
        OnBranchColorModeChanged();
}

void TDocumentState::SetDummyZ(std::int32_t value)
{
    if (value == m_dummyZ)
        return;
    m_dummyZ = value;
    SetModified(true);
}

void TDocumentState::SetUseProjectedPipes(std::uint8_t value)
{
    if (value == m_useProjectedPipes)
        return;
    m_useProjectedPipes = value;
    SetModified(true);
}

void TDocumentState::SetBranchOnSchema(bool add, TBranch* working, bool redraw)
{
    if (add)
        m_schemaBranches->Add(working);
    else
        m_schemaBranches->Extract(working);
    if (OnBranchVisibilityChanged)
        OnBranchVisibilityChanged(add, working, redraw);
}

void TDocumentState::SetSchemaOffset(int axis, float value)
{
    float* target = axis == 1 ? &m_schemaOffsetX : (axis == 2 ? &m_schemaOffsetY : nullptr);
    // Compared by value; a NaN never equals and is stored like any change.
    if (!target || *target == value)
        return;
    *target = value;
    SetModified(true);
}

void TDocumentState::SetFileName(const QString& name)
{
    if (name == m_fileName)
        return;
    m_fileName = name;
    if (OnFileNameChanged)
        OnFileNameChanged(Title());
}

QString TDocumentState::Title() const
{
    return QFileInfo(m_fileName).fileName();
}
