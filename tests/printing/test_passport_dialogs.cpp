/*
 * Tests the stamp text editor, the legend form and the passport form, each driven through handlers
 * that OnModal registers before the call that opens the dialog modally. The fixture initialises
 * the legend symbols and the passport for every test, because the legend flags live in
 * LegendSymbols and tests write to it. Services supplies file pickers that record
 * "title|filter[|ext]" in Asked and return FileName as it is at that moment, plus a message
 * service that records what would be said. The passport tests check the enabling of groups, the
 * stamp grids' layout and captions, Clear, OK and Cancel, a save and load round trip, and how file
 * errors are reported with and without a message service.
 */
#include "printing/LegendaPaspUnit.h"
#include "printing/LegendaUnit.h"
#include "printing/SetTextUnit.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/support/FakeMessageService.h"
#include "tests/printing/support/DialogBorder.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Every flag is set.
TLegendFlags AllFlags()
{
    TLegendFlags f;
    f.fill(true);
    return f;
}

TLegendFlags Only(std::initializer_list<int> On)
{
    // Value-initialised to all false, then each listed index is set.
    TLegendFlags f{};
    for (int i : On)
        f[size_t(i)] = true;
    return f;
}

class PassportDialogs : public ::testing::Test {
protected:
    // Runs for each test, so flags changed by one test do not carry over to the next.
    void SetUp() override
    {
        InitLegendSymbols();
        InitPasport();
    }

    TPasportServices Services()
    {
        TPasportServices s;
        s.Messages = &Messages;
        // Saving records title, filter and extension, so a test can compare one string; the int&
        // argument is left untouched.
        s.SaveFileName = [this](QWidget*, const QString& title, const QString& filter, const QString& ext,
                                int&) {
            Asked << title + QLatin1Char('|') + filter + QLatin1Char('|') + ext;
            return FileName;
        };
        // Opening records only title and filter.
        s.OpenFileName = [this](QWidget*, const QString& title, const QString& filter) {
            Asked << title + QLatin1Char('|') + filter;
            return FileName;
        };
        return s;
    }

    TFakeMessageService Messages;
    QStringList Asked;
    QString FileName;
    QTemporaryDir Dir;
};

} // namespace

TEST_F(PassportDialogs, TextDialogGivesTheMemoJoinedByCrLfOnOkOnly)
{
    struct Case {
        bool ok;
        const char* typed;
        const char* expected;
    } cases[] = {{true, "one\ntwo", "one\r\ntwo"}, {false, "one\ntwo", "old\r\ntext"}};
    for (const Case& c : cases) {
        QString text = QStringLiteral("old\r\ntext");
        OnModal<TFormSetText>([&](TFormSetText& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Редактирование штампа"));
            EXPECT_EQ(form.GroupBox()->title(), QStringLiteral(" Введите текст "));
            EXPECT_EQ(form.Memo()->toPlainText(), QStringLiteral("old\ntext"));
            form.Memo()->setPlainText(QString::fromUtf8(c.typed));
            (c.ok ? form.BtnOK() : form.BtnCancel())->click();
        });
        const int result =
            EditTextDialog(QStringLiteral("Редактирование штампа"), QStringLiteral(" Введите текст "), text);
        EXPECT_EQ(result, c.ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
    }
}

TEST_F(PassportDialogs, LegendDialogWorksOnACopy)
{
    struct Case {
        const char* name;
        std::function<void(TLegendForm&)> act;
        TLegendFlags expected;
    };
    // Each case starts from flags 1 and 5, and the form must show exactly these.
    const TLegendFlags start = Only({1, 5});
    const std::vector<Case> cases = {
        {"cancel after ticking",
         [](TLegendForm& f) {
             f.Boxes()[0]->click();
             f.BtnCancel()->click();
         },
         start},
        {"all then OK",
         [](TLegendForm& f) {
             f.BtnAll()->click();
             f.BtnOK()->click();
         },
         AllFlags()},
        {"a box then OK",
         [](TLegendForm& f) {
             // Clicking box 5 unticks it and box 10 ticks it, which gives {1, 10}.
             f.Boxes()[5]->click();
             f.Boxes()[10]->click();
             f.BtnOK()->click();
         },
         Only({1, 10})},
        {"auto then OK",
         [](TLegendForm& f) {
             // Auto applies the callback given to ShowLegendForm below, which sets {2, 10}; box 1
             // is then unticked, so Auto replaces the ticks rather than adding to them.
             f.BtnAuto()->click();
             EXPECT_TRUE(f.Boxes()[2]->isChecked());
             EXPECT_FALSE(f.Boxes()[1]->isChecked());
             f.BtnOK()->click();
         },
         Only({2, 10})},
        {"escape",
         [](TLegendForm& f) {
             f.BtnAll()->click();
             // Escape rejects like Cancel, so the ticks from All are dropped.
             QTest::keyClick(&f, Qt::Key_Escape);
         },
         start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are reset for every case, because OK writes to the shared LegendSymbols.
        SetLegendFlags(LegendSymbols, start);
        OnModal<TLegendForm>([&](TLegendForm& f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Условные обозначения"));
            for (size_t i = 0; i < f.Boxes().size(); ++i)
                EXPECT_EQ(f.Boxes()[i]->isChecked(), start[i]);
            c.act(f);
        });
        // The false argument opens the editable form; the view-only form is tested next with true.
        ShowLegendForm(false, [](TLegendSymbols& t) { SetLegendFlags(t, Only({2, 10})); });
        EXPECT_EQ(LegendFlags(LegendSymbols), c.expected);
    }
}

TEST_F(PassportDialogs, ViewOnlyLegendShowsSymbolsNamesAndACentredOk)
{
    SetLegendFlags(LegendSymbols, Only({3}));
    OnModal<TLegendForm>([&](TLegendForm& f) {
        // View-only mode hides every box and every button but OK.
        for (QCheckBox* box : f.Boxes())
            EXPECT_FALSE(box->isVisible());
        EXPECT_FALSE(f.BtnCancel()->isVisible());
        EXPECT_FALSE(f.BtnAuto()->isVisible());
        EXPECT_FALSE(f.BtnAll()->isVisible());
        EXPECT_TRUE(f.BtnOK()->isVisible());
        const QRect ok = f.BtnOK()->geometry();
        // OK is centred within 2 px of the form's centre.
        EXPECT_NEAR(ok.center().x(), f.rect().center().x(), 2);
        f.BtnOK()->click();
    });
    EXPECT_EQ(ShowLegendForm(true), QDialog::Accepted);
    EXPECT_EQ(LegendFlags(LegendSymbols), Only({3}));
}

TEST_F(PassportDialogs, LegendAndPassportHaveDialogBorders)
{
    // The passport form is checked directly; the legend form only exists while ShowLegendForm
    // runs, so the same resize check is done inside the modal handler.
    TFormPasport form(Services());
    ExpectDialogBorder(form);
    SetLegendFlags(LegendSymbols, Only({3}));
    bool seen = false;
    OnModal<TLegendForm>([&](TLegendForm& f) {
        seen = true;
        const QSize shown = f.size();
        f.resize(shown + QSize(200, 150));
        QApplication::processEvents();
        EXPECT_EQ(f.size(), shown);
        f.BtnOK()->click();
    });
    ShowLegendForm(true);
    EXPECT_TRUE(seen);
}

TEST_F(PassportDialogs, CheckBoxesEnableTheirGroups)
{
    TFormPasport form(Services());
    TPasport p;
    p.MineName.Print = false;
    p.MineLabel.Print = false;
    // A title and label marked as not printed come up with their groups disabled.
    form.FillFrom(p);
    EXPECT_FALSE(form.TitleGroup()->isEnabled());
    EXPECT_TRUE(form.BtnSelect()->isEnabled());
    EXPECT_FALSE(form.LabelGroup()->isEnabled());
    EXPECT_TRUE(form.StampGroup()->isEnabled());
    form.BoxZag()->click();
    form.BoxUsl()->click();
    form.BoxSh()->click();
    EXPECT_TRUE(form.TitleGroup()->isEnabled());
    // BtnSelect is enabled exactly when the title group is disabled, before the clicks and after
    // them.
    EXPECT_FALSE(form.BtnSelect()->isEnabled());
    EXPECT_FALSE(form.StampGroup()->isEnabled());
}

TEST_F(PassportDialogs, StampGridsCaptionsAndTheTextButton)
{
    TFormPasport form(Services());
    TPasport p;
    // Stored with CR LF; the editor opened later shows it as a plain line break.
    p.Shapka.T3[2] = QStringLiteral("Лист\r\nсхемы");
    form.FillFrom(p);
    // The grids are laid out before the form is shown, so the geometry below is final.
    form.LayoutStampGrids();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    struct Caption {
        int table, row, column;
        const char* text;
    } captions[] = {{0, 2, 0, "Должность"}, {0, 2, 3, "Дата"}, {3, 0, 0, "Стадия"}, {3, 0, 2, "Листов"}};
    for (const Caption& c : captions) {
        QTableWidgetItem* item = form.Grid(c.table)->item(c.row, c.column);
        EXPECT_EQ(item->text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(item->font().bold());
        EXPECT_FALSE(item->flags() & Qt::ItemIsSelectable);
    }
    // Table 1's four columns and eleven 18-pixel rows, one pixel each more.
    EXPECT_EQ(form.Grid(0)->height(), 11 * 18 + 1);
    // geometry().right() is x + width − 1, so the + 1 places grid 1 directly against grid 0 with
    // no gap.
    EXPECT_EQ(form.Grid(1)->x(), form.Grid(0)->geometry().right() + 1);
    EXPECT_EQ(form.Grid(2)->y(), form.Grid(0)->y() + 95);
    // Grid 3 starts where grid 2's first column ends.
    EXPECT_EQ(form.Grid(3)->x(), form.Grid(2)->x() + form.Grid(2)->columnWidth(0));

    struct Choice {
        int table, row, column;
        bool button;
    } choices[] = {{1, 0, 0, true}, {0, 4, 1, false}, {2, 1, 1, true}, {3, 1, 2, true}, {0, 0, 0, false}};
    for (const Choice& c : choices) {
        form.Grid(c.table)->setCurrentCell(c.row, c.column);
        EXPECT_EQ(form.BtnSetText()->isVisible(), c.button) << c.table << c.row << c.column;
        for (int t = 0; t < 4; ++t)
            if (t != c.table)
                EXPECT_TRUE(form.Grid(t)->selectedItems().isEmpty());
    }
    // Cell (0, 1) of grid 2 holds T3[2], the text stored above.
    form.Grid(2)->setCurrentCell(0, 1);
    OnModal<TFormSetText>([](TFormSetText& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Редактирование штампа"));
        EXPECT_EQ(f.GroupBox()->title(), QStringLiteral(" Введите новый текст ячейки штампа "));
        EXPECT_EQ(f.Memo()->toPlainText(), QStringLiteral("Лист\nсхемы"));
        f.Memo()->setPlainText(QStringLiteral("№#1"));
        f.BtnOK()->click();
    });
    form.BtnSetText()->click();
    // OK writes the new text into the working copy right away.
    EXPECT_EQ(form.PasportWorkCopy.Shapka.T3[2], QStringLiteral("№#1"));
    // The text is kept as typed, with a word that it reads back as a break.
    ASSERT_EQ(Messages.Asked.size(), 1);
    EXPECT_TRUE(Messages.Asked[0].Text.contains(QLatin1Char('#')));
    // In-place editing writes the working copy too.
    form.Grid(0)->item(5, 2)->setText(QStringLiteral("Иванов"));
    EXPECT_EQ(form.PasportWorkCopy.Shapka.T1[11 * 2 + 5], QStringLiteral("Иванов"));
}

TEST_F(PassportDialogs, TitleBlockCaptionsStandInOneSize)
{
    TFormPasport form(Services());
    form.FillFrom(TPasport{});
    form.LayoutStampGrids();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const struct {
        int table, row;
        int columns;
    } rows[] = {{0, 2, 4}, {3, 0, 3}};
    std::vector<double> sizes;
    for (const auto& r : rows)
        for (int c = 0; c < r.columns; ++c) {
            QTableWidgetItem* item = form.Grid(r.table)->item(r.row, c);
            ASSERT_TRUE(item);
            const QFont f = item->font();
            SCOPED_TRACE(item->text().toStdString());
            EXPECT_TRUE(f.bold());
            EXPECT_LE(f.pointSizeF(), 8);
            sizes.push_back(f.pointSizeF());
            // Whole on one line in its column.
            EXPECT_LT(QFontMetrics(f).horizontalAdvance(item->text()), form.Grid(r.table)->columnWidth(c));
        }
    // Every size must equal the first; on failure the message names three of them by their
    // indexes.
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), sizes.front()), std::ptrdiff_t(sizes.size()))
        << "Фамилия " << sizes[1] << ", Должность " << sizes[0] << ", Стадия " << sizes[4];
    // Filled again, as after loading a file: still the one size.
    form.FillFrom(TPasport{});
    EXPECT_EQ(form.Grid(0)->item(2, 1)->font().pointSizeF(), sizes.front());
    EXPECT_EQ(form.Grid(3)->item(0, 2)->font().pointSizeF(), sizes.front());
}

TEST_F(PassportDialogs, ClearEmptiesTextsAndTicksTheLegend)
{
    TFormPasport form(Services());
    TPasport p;
    p.MineName.Lines = {QStringLiteral("Шахта")};
    p.MineName.Layer = {true, QStringLiteral("k5")};
    p.MineLabel.ChiefEngineer = QStringLiteral("Петров");
    p.Shapka.T1[0] = p.Shapka.T2[0] = p.Shapka.T4[1] = QStringLiteral("x");
    p.PrintLegend = false;
    form.FillFrom(p);
    // The legend is cleared before Clear is pressed, so the check below shows that Clear ticked
    // all of it.
    SetLegendFlags(LegendSymbols, Only({}));
    form.BtnClear()->click();
    // Result() is read from the form's controls after Clear.
    const TPasport r = form.Result();
    EXPECT_TRUE(r.MineName.Lines.isEmpty());
    EXPECT_TRUE(r.MineName.Layer.Text.isEmpty());
    EXPECT_TRUE(r.MineLabel.ChiefEngineer.isEmpty());
    EXPECT_TRUE(r.Shapka.T1[0].isEmpty() && r.Shapka.T2[0].isEmpty() && r.Shapka.T4[1].isEmpty());
    EXPECT_TRUE(form.Grid(0)->item(0, 0)->text().isEmpty());
    EXPECT_EQ(LegendFlags(LegendSymbols), AllFlags());
    EXPECT_TRUE(form.BoxLayer()->isChecked());
    EXPECT_FALSE(form.BoxUsl()->isChecked());
}

TEST_F(PassportDialogs, OkTakesTheControlsAndCancelKeepsThePassport)
{
    struct Case {
        bool zag, layer, ok;
        // The layer flag survives only when the title is ticked and OK is pressed; with Cancel it
        // keeps the default passport's false.
        bool expectedLayer;
    } cases[] = {{false, true, true, false},
                 {true, true, true, true},
                 {true, false, true, false},
                 {false, true, false, false}};
    for (const Case& c : cases) {
        TPasport p;
        p.MineName.Lines = {QStringLiteral("old")};
        OnModal<TFormPasport>([&](TFormPasport& f) {
            // click() toggles the box, so it is clicked only when its state differs from the one
            // wanted.
            if (f.BoxZag()->isChecked() != c.zag)
                f.BoxZag()->click();
            f.BoxLayer()->setChecked(c.layer);
            f.MemoName()->setPlainText(QStringLiteral("Шахта\nгоризонт"));
            f.EditNach()->setText(QStringLiteral("Сидоров"));
            (c.ok ? f.BtnOK() : f.BtnCancel())->click();
        });
        // EditPasport opens the form modally and writes back to p only on OK; with Cancel, the
        // title's Print flag keeps its default of true.
        EditPasport(p, Services());
        EXPECT_EQ(p.MineName.Layer.Enabled, c.expectedLayer);
        if (c.ok) {
            EXPECT_EQ(p.MineName.Lines, (QStringList{QStringLiteral("Шахта"), QStringLiteral("горизонт")}));
            EXPECT_EQ(p.MineLabel.HeadVTB, QStringLiteral("Сидоров"));
            EXPECT_EQ(p.MineName.Print, c.zag);
        } else {
            EXPECT_EQ(p.MineName.Lines, QStringList{QStringLiteral("old")});
            EXPECT_TRUE(p.MineName.Print);
        }
    }
}

TEST_F(PassportDialogs, SaveThenLoadThroughTheEditor)
{
    FileName = Dir.filePath(QStringLiteral("pasport.txt"));
    TPasport p;
    p.MineName.Lines = {QStringLiteral("Шахта")};
    p.Shapka.T2[0] = QStringLiteral("две\r\nстроки");
    SetLegendFlags(LegendSymbols, Only({0, 7}));
    {
        // The form lives only inside this block and is destroyed before the checks.
        TFormPasport form(Services());
        form.FillFrom(p);
        form.BoxLayer()->setChecked(true);
        form.BoxZag()->click(); // the seam flag is saved as ticked, whatever the title says
        form.BtnSave()->click();
    }
    // value(0) gives an empty string when nothing was asked, so a missing prompt fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(Asked.value(0), QStringLiteral("Сохранить паспорт|Текстовые файлы (*.txt)|*.txt|txt"));
    EXPECT_TRUE(Messages.Asked.isEmpty());

    // Cancel after a load keeps the passport but the file's legend flags.
    SetLegendFlags(LegendSymbols, Only({}));
    TPasport kept;
    OnModal<TFormPasport>([&](TFormPasport& f) {
        f.BtnLoad()->click();
        EXPECT_EQ(f.MemoName()->toPlainText(), QStringLiteral("Шахта"));
        EXPECT_TRUE(f.BoxLayer()->isChecked());
        EXPECT_FALSE(f.BoxZag()->isChecked());
        // The grid shows the stored CR LF as a plain break, while the working copy keeps CR LF.
        EXPECT_EQ(f.Grid(1)->item(0, 0)->text(), QStringLiteral("две\nстроки"));
        EXPECT_EQ(f.PasportWorkCopy.Shapka.T2[0], QStringLiteral("две\r\nстроки"));
        f.BtnCancel()->click();
    });
    // Cancel leaves kept empty, but the legend flags the file loaded stay in effect.
    EditPasport(kept, Services());
    EXPECT_EQ(Asked.value(1), QStringLiteral("Открыть паспорт|Текстовые файлы (*.txt)|*.txt"));
    EXPECT_TRUE(kept.MineName.Lines.isEmpty());
    EXPECT_TRUE(kept.Shapka.T2[0].isEmpty());
    EXPECT_EQ(LegendFlags(LegendSymbols), Only({0, 7}));
}

TEST_F(PassportDialogs, FileErrorsAreSaid)
{
    TFormPasport form(Services());
    form.FillFrom(TPasport());
    FileName = Dir.filePath(QStringLiteral("missing.txt"));
    // The missing file gives the read error and the folder gives the write error, in that order.
    form.BtnLoad()->click();
    // A folder cannot be written over.
    FileName = Dir.path();
    form.BtnSave()->click();
    ASSERT_EQ(Messages.Asked.size(), 2);
    EXPECT_EQ(Messages.Asked[0].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(Messages.Asked[0].Text, QStringLiteral("Произошла ошибка при чтении из файла"));
    EXPECT_EQ(Messages.Asked[1].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(Messages.Asked[1].Text, QStringLiteral("Произошла ошибка записи в файл"));

    // What was read before a damaged line stays in the editor.
    QFile f(Dir.filePath(QStringLiteral("cut.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file ends at a section header with no value; the third error is reported, and the values
    // read before that point stay in the form.
    f.write("---- v\r\n1\r\n---- t\r\n0\r\n---- n\r\n1\r\n---- l\r\nline\r\n---- p\r\n");
    f.close();
    FileName = f.fileName();
    form.BtnLoad()->click();
    EXPECT_EQ(Messages.Asked.size(), 3);
    EXPECT_EQ(form.MemoName()->toPlainText(), QStringLiteral("line"));
    EXPECT_FALSE(form.BoxZag()->isChecked());
}

TEST_F(PassportDialogs, AWindowGivenNoMessageServiceStillTellsItsFailures)
{
    // The boxes of the program, not silence.
    TPasportServices s = Services();
    // With no message service the form falls back to a QMessageBox, which the handler catches;
    // accept() closes it so the click returns.
    s.Messages = nullptr;
    TFormPasport passport(s);
    passport.FillFrom(TPasport());
    FileName = Dir.path(); // a folder cannot be written over
    QString said, caption;
    OnModal<QMessageBox>([&](QMessageBox& box) {
        said = box.text();
        caption = box.windowTitle();
        box.accept();
    });
    passport.BtnSave()->click();
    EXPECT_EQ(said, QStringLiteral("Произошла ошибка записи в файл"));
    EXPECT_EQ(caption, QStringLiteral("Ошибка"));
    // The fake service took no message, because the form had no service to send it to.
    EXPECT_TRUE(Messages.Asked.isEmpty());
}
