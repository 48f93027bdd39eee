/*
 * Keeps three colour sets for the options dialog: SavedColors as they were at opening, WorkColors
 * for editing, and the live set held by m_colors. m_edit points at the set the controls edit, and
 * Preview is derived from it. SetPreview, Confirm and Cancel move sets between these three. The
 * scale-page helpers turn zoom factors into percentage texts and back, and ReadScaleLimits checks
 * them. ApplyTextBlockStyle hands a changed default style on to existing text blocks.
 */
#include "model/schema/OptionsSession.h"

#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"
#include "model/geometry/Utils2D.h"
#include "model/mine/TextBlock2D.h"

// WorkParams takes only what AssignScale copies, and the live parameters are written only by
// Confirm.
TOptionsSession::TOptionsSession(TColors2D& Colors, TParams2D& Params)
    : SavedColors(Colors), WorkColors(Colors), m_colors(Colors), m_params(Params), m_edit(&WorkColors)
{
    WorkParams.AssignScale(Params);
}

void TOptionsSession::SetPreview(bool On)
{
    // Does nothing when the preview is already in the requested state, so turning it on twice does
    // not overwrite the live colours again.
    if (On == Preview())
        return;
    if (On) {
        // The live set takes the working set, then edits go straight to it. Turning the preview
        // off leaves WorkColors as it was before the preview, so edits made during the preview are
        // dropped with the reset.
        m_colors.AssignColors(WorkColors);
        m_edit = &m_colors;
    } else {
        m_edit = &WorkColors;
        m_colors.AssignColors(SavedColors);
    }
}

void TOptionsSession::Confirm()
{
    // With the preview on, the live set already holds the edits. Copying WorkColors would put back
    // the copy from before the preview.
    if (!Preview())
        m_colors.AssignColors(WorkColors);
    m_params.AssignScale(WorkParams);
}

void TOptionsSession::Cancel()
{
    // Resetting m_edit makes Preview() report off after a cancel made during the preview.
    m_colors.AssignColors(SavedColors);
    m_edit = &WorkColors;
}

// ---- the scale page ------------------------------------------------------------------

QStringList ScaleStepTexts()
{
    QStringList texts;
    for (int i = 0; i < ZoomBoxStepCount; ++i)
        texts << QStringLiteral("%1%").arg(RoundInt(double(ZoomBoxSteps[i]) * 100));
    return texts;
}

int ScaleStepIndex(double Factor)
{
    return ZoomIndexOf(Factor);
}

QString LimitText(double Factor)
{
    return QString::number(RoundInt(Factor * 100));
}

namespace {

bool ReadPercent(const QString& Text, QChar DecimalSeparator, const double* Shown, double& Factor)
{
    // An unchanged text returns the exact shown factor. With 0.333 shown as "33", leaving the
    // field as it is stores 0.333, not 0.33.
    if (Shown && Text == LimitText(*Shown)) {
        Factor = *Shown;
        return true;
    }
    try {
        // Otherwise the value is the number read divided by 100. A conversion error returns false.
        Factor = ReadNumber(Text) / 100;
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

} // namespace

TLimitVerdict ReadScaleLimits(TParams2D& Params, const QString& MinFont, const QString& MaxFont,
                              const QString& MinLim, int MaxLimStep, QChar DecimalSeparator,
                              const TParams2D* Shown)
{
    // An out-of-range step falls back to the first step.
    if (MaxLimStep < 0 || MaxLimStep >= ZoomBoxStepCount)
        MaxLimStep = 0;
    // The step that was shown keeps the exact stored value instead of the rounded step.
    Params.MaxLimScale = Shown && MaxLimStep == ScaleStepIndex(Shown->MaxLimScale)
                             ? Shown->MaxLimScale
                             : double(ZoomBoxSteps[MaxLimStep]);
    const QString wrong = QStringLiteral("Некорректное значение");
    // In the order of the page, so the first wrong field is the one shown.
    if (!ReadPercent(MinFont, DecimalSeparator, Shown ? &Shown->MinFontScale : nullptr, Params.MinFontScale))
        return {TLimitField::MinFont, wrong};
    if (!ReadPercent(MaxFont, DecimalSeparator, Shown ? &Shown->MaxFontScale : nullptr, Params.MaxFontScale))
        return {TLimitField::MaxFont, wrong};
    if (!ReadPercent(MinLim, DecimalSeparator, Shown ? &Shown->MinLimScale : nullptr, Params.MinLimScale))
        return {TLimitField::MinLim, wrong};
    const QString reversed = QStringLiteral("Неверное соотношение пределов");
    // The order checks are reached only after all three texts were read, so a text error wins over
    // a reversal. Params may already hold some read values when an error is returned.
    if (Params.MinLimScale > Params.MaxLimScale)
        return {TLimitField::MinLim, reversed};
    if (Params.MinFontScale > Params.MaxFontScale)
        return {TLimitField::MinFont, reversed};
    Params.MaxLabelScale = Params.MaxFontScale;
    Params.MinLabelScale = Params.MinFontScale;
    return {};
}

// ---- text blocks after OK ------------------------------------------------------------------

QString TextBlockStyleQuestion()
{
    return QStringLiteral("Были изменены установки по умолчанию для текстовых блоков.\r\n"
                          "Хотите ли вы применить эти установки для уже созданных блоков?\r\n"
                          "(название шрифта будет установлено для всех блоков автоматически)");
}

void ApplyTextBlockStyle(TTextBlock2DList& Blocks, const TProfile& Before, const TProfile& Now,
                         bool AllValues, TCanvas* Canvas)
{
    // A changed font name reaches every block even when AllValues is off.
    const bool nameChanged = Before.Font.Name != Now.Font.Name;
    for (int i = 0; i < Blocks.Count(); ++i) {
        TTextBlock2D& b = *Blocks[i];
        bool touched = false;
        if (AllValues) {
            // A field is written only when the default actually changed between Before and Now, so
            // a block's own value survives otherwise.
            auto take = [&touched](auto& field, const auto& was, const auto& value) {
                if (was != value) {
                    field = value;
                    touched = true;
                }
            };
            take(b.Font().Size, Before.Font.Size, Now.Font.Size);
            take(b.Font().Style, Before.Font.Style, Now.Font.Style);
            take(b.Font().Color, Before.Font.Color, Now.Font.Color);
            // A fill or frame that shows again takes the new colour with it.
            if (Before.Color != Now.Color || (Before.TransparentBack && !Now.TransparentBack)) {
                b.SetBackColor(Now.Color);
                touched = true;
            }
            if (Before.TransparentBack != Now.TransparentBack) {
                b.SetTransparent(Now.TransparentBack);
                touched = true;
            }
            if (Before.BorderColor != Now.BorderColor ||
                (Before.TransparentBorder && !Now.TransparentBorder)) {
                b.SetFrameColor(Now.BorderColor);
                touched = true;
            }
            if (Before.TransparentBorder != Now.TransparentBorder) {
                b.SetNoFrame(Now.TransparentBorder);
                touched = true;
            }
        }
        // SetFontName measures the block in any case.
        if (nameChanged)
            b.SetFontName(Now.Font.Name, Canvas);
        else if (touched && Canvas)
            b.Measure(*Canvas);
    }
}
