#pragma once
// What the 2D options dialog edits, window-free: the working copies of the
// display settings with the preview swap, the scale-limit checks of OK, and
// the text-block style that OK may hand on to the blocks of a mine.
#include "model/settings/Colors2D.h"

#include <QString>
#include <QStringList>

class TCanvas;
class TTextBlock2DList;

class TOptionsSession {
public:
    // Copies of the settings taken now; nothing is written back before
    // Confirm or Cancel.
    TOptionsSession(TColors2D& Colors, TParams2D& Params);

    TParams2D WorkParams;
    TColors2D SavedColors;
    TColors2D WorkColors;

    // The set the controls edit: WorkColors, or the live colours while the
    // preview is on.
    TColors2D& EditColors() { return *m_edit; }
    bool Preview() const { return m_edit == &m_colors; }
    // On: the live colours take the working ones and are edited directly.
    // Off: the working copy as it was before the preview, the live colours
    // back to those of the opening.
    void SetPreview(bool On);

    // OK: the live colours take the edited ones (already there with the
    // preview), the parameters the common values and the limits.
    void Confirm();
    // Cancel: the live colours as at the opening; the parameters untouched.
    void Cancel();

private:
    TColors2D& m_colors;
    TParams2D& m_params;
    TColors2D* m_edit;
};

// ---- the scale page ------------------------------------------------------------------

// The upper thickness list: the zoom-box steps as whole percentages, largest first.
QStringList ScaleStepTexts();
// The step equal to the factor, the first when none is.
int ScaleStepIndex(double Factor);
// A limit as the page shows it: whole percent.
QString LimitText(double Factor);

enum class TLimitField { None, MinFont, MaxFont, MinLim };

struct TLimitVerdict {
    TLimitField Field = TLimitField::None;
    QString Message;
    bool Ok() const { return Field == TLimitField::None; }
};

// The page's texts into Params (percent / 100, the upper thickness from
// the chosen step). A text that is not a number is "Некорректное
// значение" on its field; reversed limits "Неверное соотношение пределов"
// on the lower field. On success the label limits follow the font limits.
// With Shown (the values the page was filled from), a field or step left
// as it was shown keeps the value exactly, so that whole percentages
// shown do not round what is stored.
TLimitVerdict ReadScaleLimits(TParams2D& Params, const QString& MinFont, const QString& MaxFont,
                              const QString& MinLim, int MaxLimStep, QChar DecimalSeparator,
                              const TParams2D* Shown = nullptr);

// ---- text blocks after OK ------------------------------------------------------------------

// The question asked when the text-block style changed in more than its
// font name and the mine has blocks.
QString TextBlockStyleQuestion();

// Every block takes what changed between Before and Now: with AllValues
// each changed value (a transparency turned off brings the new colour
// along), else only a changed font name. Blocks are re-measured on Canvas
// (when given) when anything reached them.
void ApplyTextBlockStyle(TTextBlock2DList& Blocks, const TProfile& Before, const TProfile& Now,
                         bool AllValues, TCanvas* Canvas = nullptr);
