/*
 * Exercises the scheme options dialog through its accessor methods, with a fixture that points the
 * global Colors2D and Params2D at its own colour set and parameters. Each test opens a form with
 * Open and drives its widgets with QTest clicks, keys or Choose. It then checks what reached the
 * fixture's objects on OK, on Cancel or on destruction, and what the fake message service and the
 * ChooseFile hook were asked. ChooseFile answers from the files queue and records every request in
 * askedFiles, so a test queues paths before clicking Load or Save. The destructor restores the
 * globals, frees the colour popup and clears the exception reporter.
 */
#include "schema2d/dialogs/ModalResult.h"
#include "schema2d/dialogs/Options2DForm.h"
#include "model/settings/Config.h"
#include "tests/app/support/ModalSupport.h"
#include "tests/support/FakeMessageService.h"

#include "app/common/Application.h"
#include "app/common/Help.h"
#include "app/common/SelectColorUnit.h"
#include "model/base/FileErrors.h"
#include "model/base/Utils.h"
#include "model/mine/Uzel.h"
#include "model/settings/Colors2D.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

// Snapshot of the TParams2D fields the tests compare, so one EXPECT_EQ can prove nothing changed;
// the defaulted operator== compares every member, all six limits included.
struct TParamsState {
    int Units;
    bool Line, Hint, Bottom;
    double Lim[6];
    friend bool operator==(const TParamsState&, const TParamsState&) = default;
};

// Lim is filled in the order min/max lim scale, min/max label scale, min/max font scale, so tests
// read Lim[0] and Lim[1] for the lim pair and Lim[4] and Lim[5] for the font pair.
TParamsState StateOf(const TParams2D& p)
{
    return {p.Units,
            p.Line,
            p.HintVisible,
            p.NumBranchesBottom,
            {p.MinLimScale, p.MaxLimScale, p.MinLabelScale, p.MaxLabelScale, p.MinFontScale, p.MaxFontScale}};
}

// Everything a user can edit of a colour set.
QByteArray Editable(const TColors2D& c)
{
    // Starts from the profile bytes and appends, for each item, one byte per transparency flag, so
    // two results differ whenever any profile value or either flag differs.
    QByteArray b = c.ProfileBytes();
    for (int i = 0; i < TColors2D::Count; ++i)
        b += char(c.Item(i).TransparentBack) + char(c.Item(i).TransparentBorder);
    return b;
}

// Maps a 1-based palette column and row to a point by 5 + (n - 1) * 17 + 6 on each axis; column 2,
// row 3 gives (28, 45).
QPoint CellCentre(int column, int row)
{
    return QPoint(5 + (column - 1) * 17 + 6, 5 + (row - 1) * 17 + 6);
}

// One call made through services.ChooseFile: whether it asked for a save, plus the filter and
// start folder it passed.
struct TAskedFile {
    bool Save;
    QString Filter, Folder;
};

class OptionsForm : public ::testing::Test {
protected:
    // Keeps the previous global pointers so the destructor can put them back after the globals are
    // redirected here.
    OptionsForm() : m_savedColors(Colors2D), m_savedParams(Params2D)
    {
        Colors2D = &colours;
        Params2D = &params;
        // LastPage is static and survives between forms, so it is reset here or a page left by an
        // earlier test would be shown on open.
        TOptionsForm::LastPage() = 0;
        // A non-default Branch colour lets the reset tests tell a colour set put back to defaults
        // from one left untouched.
        colours.Branch.Color = 0x00123456;
        colours.TextBlock.TransparentBack = false;
        params.Units = 0;
        params.Line = true;
        params.HintVisible = false;
        params.NumBranchesBottom = false;
        // Neither a whole percentage nor a step of the list.
        params.MinLimScale = 0.333;
        // Font and label limits are kept equal so the reset test can restore both from one
        // snapshot value.
        params.MaxLimScale = 1.7;
        params.MinFontScale = params.MinLabelScale = 0.6;
        params.MaxFontScale = params.MaxLabelScale = 2.5;
        services.Messages = &messages;
        // Counts repaint requests so the preview tests can see whether an edit reached the view.
        services.UpdateSchema = [this] { ++schemaUpdates; };
        // Records the request, then hands out the next queued path; once the queue is empty every
        // call returns an empty string.
        services.ChooseFile = [this](QWidget*, bool save, const QString& filter, const QString& folder) {
            askedFiles.push_back({save, filter, folder});
            if (files.empty())
                return QString();
            const QString f = files.front();
            files.pop_front();
            return f;
        };
    }
    ~OptionsForm() override
    {
        Colors2D = m_savedColors;
        Params2D = m_savedParams;
        FreeSelectColorDialog();
        // The unreadable-profile test installs a reporter; clearing it stops a lambda over that
        // test's locals from outliving them.
        SetExceptionReporter({});
    }

    // Waits for activation because the focus and key tests need the form to own the keyboard;
    // EXPECT rather than ASSERT still returns the form if it never activates.
    std::unique_ptr<TOptionsForm> Open()
    {
        auto form = std::make_unique<TOptionsForm>(colours, params, services);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // setCurrentIndex does not emit activated, which Qt emits only for user selection, so it is
    // emitted by hand to run the handlers bound to a user's choice.
    static void Choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    TColors2D colours;
    TParams2D params;
    TFakeMessageService messages;
    TOptionsServices services;
    int schemaUpdates = 0;
    std::deque<QString> files;
    QList<TAskedFile> askedFiles;

private:
    TColors2D* m_savedColors;
    TParams2D* m_savedParams;
};

TEST_F(OptionsForm, OkUntouchedChangesNothingAndTheLastPageComesBack)
{
    const TParamsState before = StateOf(params);
    const QByteArray colourBytes = Editable(colours);
    {
        auto form = Open();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Настройки"));
        EXPECT_EQ(HelpContextOf(form.get()), 122);
        EXPECT_EQ(form->Pages()->currentIndex(), 0);
        EXPECT_TRUE(form->UnitsButton(0)->isChecked());
        EXPECT_EQ(form->NumbersSide()->currentText(), QStringLiteral("вверху"));
        EXPECT_EQ(form->ResultsSide()->currentText(), QStringLiteral("внизу"));
        // The lower lim 0.333 is shown rounded to the whole percentage 33, and the font limits 0.6
        // and 2.5 as 60 and 250.
        EXPECT_EQ(form->MinLimEdit()->text(), QStringLiteral("33"));
        EXPECT_EQ(form->MaxLimList()->currentText(), QStringLiteral("3000%"));
        EXPECT_EQ(form->MinFontEdit()->text(), QStringLiteral("60"));
        EXPECT_EQ(form->MaxFontEdit()->text(), QStringLiteral("250"));
        // The page left open at OK is what the second Open must show again through LastPage.
        form->Pages()->setCurrentIndex(TOptionsForm::PageScale);
        QTest::mouseClick(form->OkButton(), Qt::LeftButton);
        EXPECT_EQ(form->result(), mrOk);
    }
    // OK with no edits must leave every parameter and every editable colour byte as it was and ask
    // no question.
    EXPECT_EQ(StateOf(params), before);
    EXPECT_EQ(Editable(colours), colourBytes);
    EXPECT_TRUE(messages.Asked.isEmpty());
    auto again = Open();
    EXPECT_EQ(again->Pages()->currentIndex(), TOptionsForm::PageScale);
    QTest::mouseClick(again->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(again->result(), mrCancel);
}

TEST_F(OptionsForm, HelpOpensItsContext)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/");
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Help")));
    QList<QUrl> opened;
    THelp& help = THelp::instance();
    help.setRoot(root);
    QFile page(help.pageFile(122));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    help.setUrlOpener([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    auto form = Open();
    QTest::mouseClick(form->HelpButton(), Qt::LeftButton);
    help.setRoot(QString());
    help.setUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].fragment(), QStringLiteral("context-122"));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(OptionsForm, CommonPageReadOnOkWithOppositeSides)
{
    auto form = Open();
    // The two side boxes always hold opposite indices: choosing either one flips the other to the
    // other index.
    Choose(form->NumbersSide(), 0);
    EXPECT_EQ(form->ResultsSide()->currentIndex(), 1);
    Choose(form->ResultsSide(), 1);
    EXPECT_EQ(form->NumbersSide()->currentIndex(), 0);
    Choose(form->ResultsSide(), 0);
    EXPECT_EQ(form->NumbersSide()->currentIndex(), 1);
    // Ends with numbers at index 0 and results at index 1, which OK stores as NumBranchesBottom
    // true.
    Choose(form->NumbersSide(), 0);
    form->UnitsButton(1)->setChecked(true);
    form->LineCheck()->setChecked(false);
    form->HintCheck()->setChecked(true);
    EXPECT_EQ(params.Units, 0); // nothing before OK
    QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    EXPECT_EQ(params.Units, 1);
    EXPECT_FALSE(params.Line);
    EXPECT_TRUE(params.HintVisible);
    EXPECT_TRUE(params.NumBranchesBottom);
}

TEST_F(OptionsForm, ResetAsksTwiceAndResetsThePageOrAll)
{
    const QString first = QStringLiteral("Установить настройки схемы по умолчанию?");
    struct TCase {
        const char* What;
        int Page;
        std::deque<TMessageAnswer> Answers;
        int Questions;
        bool Common, Colours, Scale;
    } cases[] = {
        {"No to the first", TOptionsForm::PageCommon, {TMessageAnswer::No}, 1, false, false, false},
        {"common page only",
         TOptionsForm::PageCommon,
         {TMessageAnswer::Yes, TMessageAnswer::No},
         2,
         true,
         false,
         false},
        {"colours page only",
         TOptionsForm::PageColors,
         {TMessageAnswer::Yes, TMessageAnswer::No},
         2,
         false,
         true,
         false},
        {"scale page only",
         TOptionsForm::PageScale,
         {TMessageAnswer::Yes, TMessageAnswer::No},
         2,
         false,
         false,
         true},
        {"all from the scale page",
         TOptionsForm::PageScale,
         {TMessageAnswer::Yes, TMessageAnswer::Yes},
         2,
         true,
         true,
         true},
    };
    // A default-constructed TParams2D supplies the expected scale defaults.
    const TParams2D defaults;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Every case starts from default colours with only Branch.Color changed, so the colour
        // check separates reset from untouched.
        TColors2D start;
        start.Branch.Color = 0x00123456;
        colours.AssignColors(start);
        const TParamsState before = StateOf(params);
        messages.Asked.clear();
        messages.Answers = c.Answers;
        auto form = Open();
        form->Pages()->setCurrentIndex(c.Page);
        QTest::mouseClick(form->ResetButton(), Qt::LeftButton);
        ASSERT_EQ(messages.Asked.size(), c.Questions);
        EXPECT_EQ(messages.Asked[0].Text, first);
        for (const TAskedMessage& m : messages.Asked) {
            EXPECT_EQ(m.Caption, QStringLiteral("Подтверждение"));
            EXPECT_EQ(m.Icon, TMessageIcon::Question);
            EXPECT_EQ(m.Buttons, TMessageButtons::YesNo);
        }
        if (c.Questions == 2) {
            // The second question names the page by its tab text.
            EXPECT_EQ(messages.Asked[1].Text,
                      QStringLiteral("Сбрость все настройки (\"Да\") или только настройки \"%1\" (\"Нет\")")
                          .arg(form->Pages()->tabText(c.Page)));
        }
        QTest::mouseClick(form->OkButton(), Qt::LeftButton);
        ASSERT_EQ(form->result(), mrOk);
        // Each common default checked here (Units 1, no line, hints shown, numbers at the bottom)
        // differs from the fixture's value, so a reset shows in every field.
        if (c.Common) {
            EXPECT_EQ(params.Units, 1);
            EXPECT_FALSE(params.Line);
            EXPECT_TRUE(params.HintVisible);
            EXPECT_TRUE(params.NumBranchesBottom);
        } else {
            EXPECT_EQ(params.Units, before.Units);
            EXPECT_EQ(params.NumBranchesBottom, before.Bottom);
        }
        EXPECT_EQ(colours.Branch.Color, c.Colours ? TColors2D().Branch.Color : 0x00123456u);
        EXPECT_EQ(params.MaxLimScale, c.Scale ? defaults.MaxLimScale : before.Lim[1]);
        EXPECT_EQ(params.MinFontScale, c.Scale ? defaults.MinFontScale : before.Lim[4]);
        // Put back what the next case starts from.
        params.Units = before.Units;
        params.Line = before.Line;
        params.HintVisible = before.Hint;
        params.NumBranchesBottom = before.Bottom;
        params.MinLimScale = before.Lim[0];
        params.MaxLimScale = before.Lim[1];
        params.MinFontScale = params.MinLabelScale = before.Lim[4];
        params.MaxFontScale = params.MaxLabelScale = before.Lim[5];
    }
}

TEST_F(OptionsForm, OkRefusesBadLimitsOnTheScalePage)
{
    // The index of "150%" in the step list is asserted first, so a change to that list fails here
    // instead of in the cases.
    const int step150 = 13;
    ASSERT_EQ(ScaleStepTexts()[step150], QStringLiteral("150%"));
    struct TCase {
        const char* MinFont;
        const char* MaxFont;
        const char* MinLim;
        QString Message;
        int Field; // 0 lower font, 1 upper font, 2 lower thickness
    } cases[] = {
        {"80", "150", "200", QStringLiteral("Неверное соотношение пределов"), 2},
        {"200", "150", "80", QStringLiteral("Неверное соотношение пределов"), 0},
        {"", "150", "80", QStringLiteral("Некорректное значение"), 0},
        {"80", "15,,", "80", QStringLiteral("Некорректное значение"), 1},
    };
    const TParamsState before = StateOf(params);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.MinFont);
        messages.Asked.clear();
        auto form = Open();
        form->MinFontEdit()->setText(QString::fromLatin1(c.MinFont));
        form->MaxFontEdit()->setText(QString::fromLatin1(c.MaxFont));
        form->MinLimEdit()->setText(QString::fromLatin1(c.MinLim));
        form->MaxLimList()->setCurrentIndex(step150);
        QTest::mouseClick(form->OkButton(), Qt::LeftButton);
        // A refused OK keeps the form open, switches to the scale page and shows one OK-only
        // message under the program caption.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->Pages()->currentIndex(), TOptionsForm::PageScale);
        ASSERT_EQ(messages.Asked.size(), 1);
        EXPECT_EQ(messages.Asked[0].Text, c.Message);
        EXPECT_EQ(messages.Asked[0].Caption, ProgramCaption());
        EXPECT_EQ(messages.Asked[0].Buttons, TMessageButtons::Ok);
        TLimitEdit* fields[3] = {form->MinFontEdit(), form->MaxFontEdit(), form->MinLimEdit()};
        EXPECT_EQ(QApplication::focusWidget(), fields[c.Field]);
        // The offending field's whole text is selected, so typing replaces it.
        EXPECT_EQ(fields[c.Field]->selectedText(), fields[c.Field]->text());
        QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
        // Cancel after a refusal leaves the parameters exactly as they were.
        EXPECT_EQ(StateOf(params), before);
    }
}

TEST_F(OptionsForm, TypedUpperThicknessLimit)
{
    const struct {
        const char* Typed;
        double Expected;
    } cases[] = {{"150%", 1.5}, {"50%", 0.5}, {"170%", 2}, {"", 2}, {"abc", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        auto form = Open();
        form->MaxLimList()->setCurrentIndex(ScaleStepIndex(2));
        form->MaxLimList()->lineEdit()->setText(QString::fromLatin1(c.Typed));
        QTest::mouseClick(form->OkButton(), Qt::LeftButton);
        ASSERT_EQ(form->result(), mrOk);
        EXPECT_DOUBLE_EQ(params.MaxLimScale, c.Expected);
    }
}

TEST_F(OptionsForm, LimitFieldsTakeDigitsTheSeparatorBackspaceAndEnter)
{
    // The separator comes from the current locale, so the test holds whether it is a comma or a
    // point.
    const QChar sep = LocaleDecimalSeparator(QLocale());
    // Accepts lets through digits, the separator, Backspace (8) and carriage return; minus,
    // letters, percent, space and the exponent letter are refused.
    for (QChar c : {QChar(u'0'), QChar(u'9'), sep, QChar(8), QChar(u'\r')})
        EXPECT_TRUE(TLimitEdit::Accepts(c)) << int(c.unicode());
    for (QChar c : {QChar(u'-'), QChar(u'a'), QChar(u'%'), QChar(u' '), QChar(u'e')})
        EXPECT_FALSE(TLimitEdit::Accepts(c)) << int(c.unicode());
    auto form = Open();
    form->Pages()->setCurrentIndex(TOptionsForm::PageScale);
    form->MinLimEdit()->clear();
    form->MinLimEdit()->setFocus();
    // Typed key by key, the refused characters are dropped and "1a2-%5" leaves "125".
    QTest::keyClicks(form->MinLimEdit(), QStringLiteral("1a2-%5"));
    EXPECT_EQ(form->MinLimEdit()->text(), QStringLiteral("125"));
}

TEST_F(OptionsForm, ElementsShowTheirPagesAndTransparencyBoxes)
{
    const QStringList back{QStringLiteral("Фон")};
    const QStringList backBorder{QStringLiteral("Фон"), QStringLiteral("Граница")};
    const QStringList label{QStringLiteral("Фон"), QStringLiteral("Граница"), QStringLiteral("Шрифт"),
                            QStringLiteral("Фигура")};
    const QStringList text{QStringLiteral("Фон"), QStringLiteral("Граница"), QStringLiteral("Шрифт")};
    // Tab captions expected for each element index; the last entry is the text block, the only
    // element that also shows the transparency boxes.
    const QStringList expected[TColors2D::Count] = {
        back,       back, back, backBorder, backBorder, label, label, text, {QStringLiteral("Шрифт")},
        backBorder, text};
    auto form = Open();
    form->Pages()->setCurrentIndex(TOptionsForm::PageColors);
    ASSERT_EQ(form->ElementList()->count(), TColors2D::Count);
    for (int i = 0; i < TColors2D::Count; ++i) {
        SCOPED_TRACE(TColors2D::ItemName(i).toStdString());
        Choose(form->ElementList(), i);
        QStringList tabs;
        for (int t = 0; t < form->ElementTabs()->count(); ++t)
            tabs << form->ElementTabs()->tabText(t);
        EXPECT_EQ(tabs, expected[i]);
        const bool textBlock = i == TColors2D::Count - 1;
        EXPECT_EQ(!form->BackTransparent()->isHidden(), textBlock);
        EXPECT_EQ(!form->BorderTransparent()->isHidden(), textBlock);
        // CurrentProfile points into the session's edited copy, not into the fixture's colours.
        EXPECT_EQ(form->CurrentProfile(), &form->Session().EditColors().Item(i));
    }
    // The text block's flags are shown and set.
    EXPECT_FALSE(form->BackTransparent()->isChecked());
    // The text block's back flag was set false in the fixture; its border flag keeps the default
    // and is shown checked.
    EXPECT_TRUE(form->BorderTransparent()->isChecked());
    // Checking the box writes at once into the edited copy, before any OK.
    form->BackTransparent()->setChecked(true);
    EXPECT_TRUE(form->Session().EditColors().TextBlock.TransparentBack);
}

TEST_F(OptionsForm, FontControlsEditTheCurrentElement)
{
    // An unknown face name must leave the face list with no selection, index -1.
    colours.UzelNumber.Font = TProfileFont{QStringLiteral("NoSuchFace"), 7, FontStyle::Italic, 0x000080};
    auto form = Open();
    form->Pages()->setCurrentIndex(TOptionsForm::PageColors);
    Choose(form->ElementList(), 5);
    EXPECT_EQ(form->FontNameList()->currentIndex(), -1);
    EXPECT_TRUE(form->StyleCheck(1)->isChecked());
    EXPECT_FALSE(form->StyleCheck(0)->isChecked());
    EXPECT_EQ(form->SizeBox()->currentText(), QStringLiteral("7"));
    TProfile& p = form->Session().EditColors().UzelNumber;

    // Style check 3 adds StrikeOut to the flags already set, so Italic stays.
    form->StyleCheck(3)->setChecked(true);
    EXPECT_EQ(p.Font.Style, FontStyle::Italic | FontStyle::StrikeOut);
    Choose(form->SizeBox(), 8); // 12
    EXPECT_EQ(p.Font.Size, 12);
    form->RectangleButton()->setChecked(true);
    EXPECT_EQ(p.Figure, TProfile::FigureRectangle);

    // A typed size: a whole number is taken, anything else restores the last.
    form->SizeBox()->setFocus();
    form->SizeBox()->lineEdit()->setText(QStringLiteral("13"));
    QTest::keyClick(form->SizeBox()->lineEdit(), Qt::Key_Return);
    // Enter in the size box takes a whole number typed there without the dialog's OK running.
    EXPECT_EQ(p.Font.Size, 13);
    EXPECT_TRUE(form->isVisible()); // Enter here is not OK
    // "1.5", "abc", "0" and empty each raise one OK-only message, restore "13" with its text
    // selected and leave the size at 13.
    for (const char* wrong : {"1.5", "abc", "0", ""}) {
        SCOPED_TRACE(wrong);
        messages.Asked.clear();
        form->SizeBox()->lineEdit()->setText(QString::fromLatin1(wrong));
        QTest::keyClick(form->SizeBox()->lineEdit(), Qt::Key_Return);
        ASSERT_EQ(messages.Asked.size(), 1);
        EXPECT_EQ(messages.Asked[0].Text, QStringLiteral("Некорректное значение"));
        EXPECT_EQ(messages.Asked[0].Buttons, TMessageButtons::Ok);
        EXPECT_EQ(form->SizeBox()->currentText(), QStringLiteral("13"));
        EXPECT_EQ(form->SizeBox()->lineEdit()->selectedText(), QStringLiteral("13"));
        EXPECT_EQ(p.Font.Size, 13);
    }
}

TEST_F(OptionsForm, ColourPopupAndPreviewUndoneByCancel)
{
    const TColor branchBefore = colours.Branch.Color;
    auto form = Open();
    form->Pages()->setCurrentIndex(TOptionsForm::PageColors);
    Choose(form->ElementList(), 3); // "Выработка"
    // The OnModal handler is registered before the click because the popup runs modally; it
    // records the popup's preset colour and position, then clicks the given palette cell.
    auto pick = [&](QToolButton* button, int column, int row) {
        TColor preset = 1;
        QPoint shownAt;
        OnModal<TSelectColorDialog>([&](TSelectColorDialog& popup) {
            preset = popup.GetColor();
            shownAt = popup.frameGeometry().topLeft();
            QTest::mouseClick(popup.PaletteBox(), Qt::LeftButton, {}, CellCentre(column, row));
        });
        QTest::mouseClick(button, Qt::LeftButton);
        // The popup opens at the button's lower left corner.
        EXPECT_EQ(shownAt, BelowLeftOf(button));
        return preset;
    };
    // Without the preview only the copy changes.
    EXPECT_EQ(pick(form->BackColorButton(), 2, 3), branchBefore);
    EXPECT_EQ(form->Session().EditColors().Branch.Color, PaletteColor(2, 3));
    EXPECT_EQ(colours.Branch.Color, branchBefore);
    EXPECT_EQ(schemaUpdates, 0);

    // Turning the preview on copies the edited colours into the live set and asks for at least one
    // repaint.
    form->PreviewCheck()->setChecked(true);
    EXPECT_EQ(colours.Branch.Color, PaletteColor(2, 3));
    const int updates = schemaUpdates;
    EXPECT_GE(updates, 1);
    pick(form->BorderColorButton(), 4, 1);
    EXPECT_EQ(colours.Branch.BorderColor, PaletteColor(4, 1));
    EXPECT_GT(schemaUpdates, updates);

    // Cancel restores the live colours, including the border set only while previewing, and asks
    // for another repaint.
    QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(colours.Branch.Color, branchBefore);
    EXPECT_EQ(colours.Branch.BorderColor, TColors2D().Branch.BorderColor);
    EXPECT_GT(schemaUpdates, updates + 1);
}

TEST_F(OptionsForm, EditsMadeDuringThePreviewAreGoneWhenItIsSwitchedOff)
{
    // An edit made before the preview sits in the copy; edits made while it is on reach the live
    // colours.
    auto form = Open();
    form->Session().EditColors().Grid.Color = 0x000001;
    form->PreviewCheck()->setChecked(true);
    form->Session().EditColors().Grid.Color = 0x000002;
    EXPECT_EQ(colours.Grid.Color, 0x000002u);
    // Turning the preview off restores the live set and drops from the copy whatever was edited
    // while it was on, back to the 0x000001 set before.
    form->PreviewCheck()->setChecked(false);
    EXPECT_EQ(colours.Grid.Color, TColors2D().Grid.Color);
    EXPECT_EQ(form->Session().EditColors().Grid.Color, 0x000001u);
    QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    EXPECT_EQ(colours.Grid.Color, 0x000001u);
}

// Destroying the form without OK or Cancel must still undo the live preview.
TEST_F(OptionsForm, FreedWithoutAnAnswerUndoesThePreview)
{
    {
        auto form = Open();
        form->PreviewCheck()->setChecked(true);
        form->Session().EditColors().Grid.Color = 0x000003;
        form->SizeBox()->setFocus();
    }
    EXPECT_EQ(colours.Grid.Color, TColors2D().Grid.Color);
}

TEST_F(OptionsForm, ProfileSavedAndLoadedReproducesEveryEditableValue)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("шахта.cl"));
    TColors2D edited;
    // Every item gets distinct colours, font, style (i % 16), size and figure, so a value lost in
    // saving or loading would show in the byte comparison.
    for (int i = 0; i < TColors2D::Count; ++i) {
        TProfile& p = edited.Item(i);
        p.Color = 0x010203 * (i + 1);
        p.BorderColor = 0x030201 * (i + 1);
        p.Font = TProfileFont{QStringLiteral("Шрифт %1").arg(i), 4 + i, TFontStyles(i % 16), 0x000100u * i};
        p.Figure = i % 2;
    }
    edited.TextBlock.TransparentBack = true;
    edited.TextBlock.TransparentBorder = false;
    {
        auto form = Open();
        form->Session().EditColors().AssignColors(edited);
        // One queued path answers each dialog request.
        files = {path};
        QTest::mouseClick(form->SaveButton(), Qt::LeftButton);
        // The saving form is cancelled, so the values reach the second form only through the file.
        QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
    }
    TColors2D expected;
    expected.AssignColors(edited);
    auto form = Open();
    form->Pages()->setCurrentIndex(TOptionsForm::PageColors);
    // Element 6 is shown before loading, so the check below sees the controls refreshed with the
    // loaded values.
    Choose(form->ElementList(), 6);
    files = {path};
    QTest::mouseClick(form->LoadButton(), Qt::LeftButton);
    EXPECT_EQ(Editable(form->Session().EditColors()), Editable(expected));
    ASSERT_EQ(askedFiles.size(), 2);
    // The user folder comes from the environment in force and exists after the dialogs, both of
    // which started there.
    const QString folder = UserSchemesFolder(EnvironmentInForce().DocumentsFolder);
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "made for the dialog";
    EXPECT_TRUE(askedFiles[0].Save);
    // The save request offers only the profile filter; the load request adds all files.
    EXPECT_EQ(askedFiles[0].Filter, QStringLiteral("Цветовые схемы \"Тарнувеля\" (*.cl)|*.cl"));
    EXPECT_FALSE(askedFiles[1].Save);
    EXPECT_EQ(askedFiles[1].Filter,
              QStringLiteral("Цветовые схемы \"Тарнувеля\" (*.cl)|*.cl|Все файлы (*.*)|*.*"));
    EXPECT_EQ(askedFiles[0].Folder, folder);
    EXPECT_EQ(askedFiles[1].Folder, folder);
    // The controls show the loaded element.
    EXPECT_EQ(form->SizeBox()->currentText(), QString::number(expected.BranchNumber.Font.Size));
    EXPECT_TRUE(form->RectangleButton()->isChecked());
    QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    EXPECT_EQ(Editable(colours), Editable(expected));
}

TEST_F(OptionsForm, QtFileDialogsGetTheFiltersAndTheSuffix)
{
    // A user of an installation that ships profiles.
    QTemporaryDir root;
    // A config on a temporary environment; TRestore puts back the global Config when the test
    // ends, also when an ASSERT returns early.
    TConfigEnvironment env;
    env.DocumentsFolder = root.filePath(QStringLiteral("docs"));
    env.ProgramFolder = root.filePath(QStringLiteral("prog/bin"));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("prog/Schemes"))));
    TConfig settings(env);
    struct TRestore {
        TConfig* Saved;
        ~TRestore() { Config = Saved; }
    } restore{Config};
    Config = &settings;
    // With ChooseFile empty the form opens real QFileDialogs, which OnModal inspects and rejects.
    services.ChooseFile = {};
    auto form = Open();
    struct TSeen {
        QStringList Filters;
        QFileDialog::AcceptMode Mode;
        QString Suffix;
        QString Folder;
        QList<QUrl> Places;
    };
    QList<TSeen> seen;
    // Load is clicked first, so seen[0] is the open dialog and seen[1] the save one.
    for (QPushButton* button : {form->LoadButton(), form->SaveButton()}) {
        OnModal<QFileDialog>([&](QFileDialog& d) {
            seen.push_back({d.nameFilters(), d.acceptMode(), d.defaultSuffix(), d.directory().path(),
                            d.sidebarUrls()});
            d.reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
    }
    ASSERT_EQ(seen.size(), 2);
    // Both start in the user's own profiles, with the installed ones beside.
    const QString own = UserSchemesFolder(EnvironmentInForce().DocumentsFolder);
    const QString installed = InstalledSchemesFolder(EnvironmentInForce().ProgramFolder);
    EXPECT_EQ(QDir(installed), QDir(root.filePath(QStringLiteral("prog/Schemes"))));
    EXPECT_EQ(QDir(own), QDir(root.filePath(QStringLiteral("docs/Brundlex/Цветовые схемы"))));
    for (const TSeen& s : seen) {
        EXPECT_EQ(QDir(s.Folder), QDir(own));
        // Both the user's folder and the installed folder appear in the dialog's sidebar.
        EXPECT_TRUE(s.Places.contains(QUrl::fromLocalFile(QDir::cleanPath(own))));
        EXPECT_TRUE(s.Places.contains(QUrl::fromLocalFile(QDir::cleanPath(installed))));
    }
    EXPECT_EQ(seen[0].Filters, (QStringList{QStringLiteral("Цветовые схемы \"Тарнувеля\" (*.cl)"),
                                            QStringLiteral("Все файлы (*.*)")}));
    EXPECT_EQ(seen[0].Mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen[1].Filters, QStringList{QStringLiteral("Цветовые схемы \"Тарнувеля\" (*.cl)")});
    EXPECT_EQ(seen[1].Mode, QFileDialog::AcceptSave);
    // Only the save dialog has the default suffix, so a name typed without it still gets ".cl".
    EXPECT_EQ(seen[1].Suffix, QStringLiteral("cl"));
    QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
}

TEST_F(OptionsForm, AProfileThatCannotBeReadIsReportedAndCancelUndoesIt)
{
    QTemporaryDir dir;
    const QString shortFile = dir.filePath(QStringLiteral("short.cl"));
    {
        QFile f(shortFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x11\x22\x33\x00\x44", 5)); // the background, then the file ends
    }
    QStringList errors;
    // The reporter collects errors; it is cleared again in the fixture's destructor.
    SetExceptionReporter([&](const QString& text) { errors << text; });
    const QByteArray before = Editable(colours);
    auto form = Open();
    // Three paths for three requests: a cut-short file, a missing file to load, and a save into a
    // folder that does not exist.
    files = {shortFile, dir.filePath(QStringLiteral("missing.cl")),
             dir.filePath(QStringLiteral("no/such/x.cl"))};
    QTest::mouseClick(form->LoadButton(), Qt::LeftButton);
    // The cut-short file gives exactly one error naming the full file path.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("Ошибка при чтении данных из файла ") + FullFileName(shortFile));
    // What was read before the file ended stays in the edited copy.
    EXPECT_EQ(form->Session().EditColors().Background.Color, 0x00332211u);
    QTest::mouseClick(form->LoadButton(), Qt::LeftButton);
    QTest::mouseClick(form->SaveButton(), Qt::LeftButton);
    // The missing file and the missing folder each add one error while the form stays open.
    EXPECT_EQ(errors.size(), 3);
    EXPECT_TRUE(form->isVisible());
    // Cancel throws away the partly loaded values.
    QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(Editable(colours), before);
}

TEST_F(OptionsForm, SampleClicksSelectAndRepaint)
{
    colours.SelectObject.Color = 0x00FF00FF;
    auto form = Open();
    form->Pages()->setCurrentIndex(TOptionsForm::PageColors);
    // A click at (240, 22) on the sample selects node 2, and the repainted image has pixels of the
    // select colour around that point.
    QTest::mouseClick(form->SampleBox(), Qt::LeftButton, {}, QPoint(240, 22));
    EXPECT_TRUE(form->Sample().Uzel(2)->Selected());
    EXPECT_EQ(form->SampleImage().size(), QSize(269, 101));
    const QImage& image = form->SampleImage();
    int select = 0;
    for (int y = 16; y < 30; ++y)
        for (int x = 234; x < 248; ++x)
            select += QColorToColor(image.pixelColor(x, y)) == 0x00FF00FFu;
    EXPECT_GT(select, 0);
    // A click at (5, 95) clears that selection.
    QTest::mouseClick(form->SampleBox(), Qt::LeftButton, {}, QPoint(5, 95));
    EXPECT_FALSE(form->Sample().Uzel(2)->Selected());
}

} // namespace

// Typed where the keyboard is, Enter in the size box takes the size and
// leaves the dialog open.
TEST_F(OptionsForm, EnterInTheSizeBoxOnlyTakesTheSize)
{
    auto form = Open();
    form->Pages()->setCurrentIndex(TOptionsForm::PageColors);
    Choose(form->ElementList(), 5);
    TProfile& p = form->Session().EditColors().UzelNumber;
    form->SizeBox()->setFocus();
    form->SizeBox()->lineEdit()->selectAll();
    // Keys go to whatever widget holds the focus, as a user's typing would.
    QWidget* keyboard = QApplication::focusWidget();
    ASSERT_TRUE(keyboard);
    QTest::keyClicks(keyboard, QStringLiteral("17"));
    QTest::keyClick(keyboard, Qt::Key_Return);
    EXPECT_EQ(p.Font.Size, 17);
    EXPECT_TRUE(form->isVisible());
    // A result of 0 means the dialog has not been closed with any answer.
    EXPECT_EQ(form->result(), 0);
    // Keypad Enter must not close the dialog either.
    QTest::keyClick(keyboard, Qt::Key_Enter);
    EXPECT_TRUE(form->isVisible());
}

// Switching the preview shows the same element in the other colour set on
// the page it was shown on.
TEST_F(OptionsForm, PreviewKeepsTheElementsPage)
{
    auto form = Open();
    form->Pages()->setCurrentIndex(TOptionsForm::PageColors);
    Choose(form->ElementList(), 5);
    QTabBar* tabs = form->ElementTabs();
    int font = -1;
    for (int t = 0; t < tabs->count(); ++t)
        if (tabs->tabText(t) == QStringLiteral("Шрифт"))
            font = t;
    // The font tab must not be the first, so keeping it across the switch shows something.
    ASSERT_GT(font, 0);
    tabs->setCurrentIndex(font);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        form->PreviewCheck()->setChecked(on);
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Шрифт"));
        // Each tab carries in its data the index of its stacked page, and the shown page must
        // follow that data.
        EXPECT_EQ(form->ElementPages()->currentIndex(), tabs->tabData(tabs->currentIndex()).toInt());
    }
    // Another element starts on its first page.
    Choose(form->ElementList(), 4);
    EXPECT_EQ(tabs->currentIndex(), 0);
}
