// The schema window's display settings: the one value its screen, hit
// tests, exports, prints and overview map draw with, and the one road by
// which it changes. The program's own copy, which the store writes at the
// end, follows every change here; nothing else of the window reads it.
#include "schema2d/window/Shema2DForm.h"

#include "model/settings/Colors2D.h"

#include <QLabel>

TSchemaSettings TShema2DForm::ProgramSettings()
{
    TSchemaSettings settings;
    if (::Params2D)
        settings.Params = *::Params2D;
    if (::Colors2D)
        settings.Colors = *::Colors2D;
    return settings;
}

void TShema2DForm::SetSettings(const TSchemaSettings& settings)
{
    const TSchemaSettings before = m_view.Settings;
    m_view.Settings = settings;
    if (::Params2D)
        *::Params2D = settings.Params;
    if (::Colors2D)
        *::Colors2D = settings.Colors;
    SettingsChanged(before.Params);
}

void TShema2DForm::SetParams(const TParams2D& params)
{
    TSchemaSettings settings = m_view.Settings;
    settings.Params = params;
    SetSettings(settings);
}

void TShema2DForm::SetColors(const TColors2D& colors)
{
    TSchemaSettings settings = m_view.Settings;
    settings.Colors = colors;
    SetSettings(settings);
}

void TShema2DForm::SettingsChanged(const TParams2D& before)
{
    const TParams2D& now = m_view.Settings.Params;
    m_labelCm->setText(now.Units == 0 ? QStringLiteral("pix") : QStringLiteral("см"));
    // What the last paint measured (label sizes, drawn marks) is measured
    // again before the next hit test.
    m_paintStale = true;
    if (!(now == before)) {
        // The scales and margins follow the limits; which labels and blocks
        // count, and how far they reach at those scales, the extents.
        RefreshZoomMarks(true);
        m_view.RecalcExtents();
        UpdateScrollBars();
    }
    Repaint();
    // The map draws with a copy of its own: the switches it shows reach it now.
    UpdateOverviewMap();
}
