/*
 * Drives the settings dialog through child widgets looked up by object name, against a TConfig
 * built on a temporary folder tree. The fixture replaces each outside service the form uses with
 * lambdas that record what they were asked and return answers the test sets beforehand: messages,
 * the folder and colour choosers, counting and closing 3D windows, and help. Tests open a shown,
 * active form, act on it with QTest, and then check the recorded calls, the form's working copy or
 * the TConfig. The TConfig receives edits only when OK passes its checks. Page choice and window
 * size outlive one form and are checked by opening a second.
 */
#include "app/dialogs/ConfigForm.h"
#include "model/settings/SettingsStore.h"

#include "tests/support/FakeMessageService.h"
#include "tests/support/StoreDirs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ConfigFormTest : public ::testing::Test {
protected:
    // Env's folders are pointed inside the temporary root before the TConfig is built from Env.
    // m_root is declared last but is already constructed here, because every member is initialised
    // before the constructor body runs.
    ConfigFormTest()
    {
        Env.DocumentsFolder = m_root.path() + "/docs";
        Env.ProgramFolder = m_root.path() + "/prog/bin";
        Config = std::make_unique<TConfig>(Env);
        Services.Messages = &Messages;
        // Each browse records "prompt|start" and returns NextFolder. Leaving NextFolder empty
        // plays a user cancelling, which keeps that path unchanged.
        Services.ChooseFolder = [this](QWidget*, const QString& prompt, const QString& start) {
            FolderPrompts << prompt + "|" + start;
            return NextFolder;
        };
        // Records where the chooser was placed and which colour it started from. A NextColor left
        // empty means no colour was picked.
        Services.ChooseColor = [this](QWidget*, QPoint at, TColor current) -> std::optional<TColor> {
            ColorAt = at;
            ColorCurrent = current;
            return NextColor;
        };
        // Open3D is how many 3D windows the form will see, Closed3D counts close requests, and
        // HelpShown keeps the last help context asked for, with -1 meaning none.
        Services.Count3DWindows = [this] { return Open3D; };
        Services.Close3DWindows = [this] { ++Closed3D; };
        Services.ShowHelp = [this](int c) { HelpShown = c; };
    }

    // A shown, active dialog, so focus moves as it does for a user.
    std::unique_ptr<TConfigForm> Open()
    {
        auto form = std::make_unique<TConfigForm>(*Config, Services);
        form->show();
        form->activateWindow();
        // This is an EXPECT, not an ASSERT: a window that never activates fails the test, but the
        // form is still returned and used.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    template <typename T>
    static T* Get(QWidget* form, const char* name)
    {
        // findChild searches all descendants, so each name must be unique within the form. A
        // missing name is reported with the name attached.
        T* w = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    static void Click(QWidget* form, const char* name)
    {
        // A real mouse click goes through press, release and focus handling as a user's click
        // does, unlike QAbstractButton::click.
        QTest::mouseClick(Get<QPushButton>(form, name), Qt::LeftButton);
    }

    TStoreDirs Dirs;
    TConfigEnvironment Env;
    std::unique_ptr<TConfig> Config;
    TFakeMessageService Messages;
    TConfigFormServices Services;
    // Recorded requests and preset answers for the service lambdas. Tests set the Next values
    // before clicking and read the rest afterwards.
    QStringList FolderPrompts;
    QString NextFolder;
    std::optional<TColor> NextColor;
    QPoint ColorAt;
    TColor ColorCurrent = 0;
    int Open3D = 0;
    int Closed3D = 0;
    int HelpShown = -1;

private:
    QTemporaryDir m_root;
};

TEST_F(ConfigFormTest, OpensOnACopyWithEveryPageAndControl)
{
    // Both are set before Open. The checks below then show that the dialog reads the config, and
    // that the source edit shows the AfterReboot path rather than Value.
    Config->Scale = 5000;
    Config->SourcePath.AfterReboot = "/next/data/";
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), "Настройка программы");
    // Before any page change the dialog reports context 28; after that, each page reports 33 plus
    // its index.
    EXPECT_EQ(form->property("helpContext").toInt(), 28);
    EXPECT_TRUE(Get<QPushButton>(form.get(), "OkButton")->isDefault());
    auto* pages = Get<QTabWidget>(form.get(), "Pages");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), "&Параметры");
    EXPECT_EQ(pages->tabText(1), "&Графика");
    EXPECT_EQ(pages->tabText(2), "&Цвета");
    // Visiting 1, 2, 0 makes every step a real change of page and ends on page 0, so Help then
    // asks for context 33.
    for (int page : {1, 2, 0}) {
        pages->setCurrentIndex(page);
        EXPECT_EQ(form->property("helpContext").toInt(), 33 + page);
    }
    Click(form.get(), "HelpButton");
    EXPECT_EQ(HelpShown, 33);

    const std::pair<const char*, const char*> checks[] = {
        {"RememberLastFile", "Помнить последний &файл"}, {"ShowDims", "&Размерности в заголовке"},
        {"ShowWarnings", "Показывать пре&дупреждения"},  {"LineSmooth", "Использовать сглаживание &линий"},
        {"DoubleBuffer", "&Двойная буферизация"},         {"Bold", "&Полужирный"},
        {"Italic", "&Курсив"},                            {"Underline", "Под&черкнутый"},
        {"StrikeOut", "Перече&ркнутый"}};
    for (const auto& [name, text] : checks)
        EXPECT_EQ(Get<QCheckBox>(form.get(), name)->text(), QString::fromUtf8(text));
    EXPECT_TRUE(Get<QCheckBox>(form.get(), "RememberLastFile")->isChecked());
    EXPECT_FALSE(Get<QCheckBox>(form.get(), "LineSmooth")->isChecked());
    // 1.05 is shown with the locale's separator and up to 15 significant digits, so the expected
    // text is built the same way.
    EXPECT_EQ(Get<QLineEdit>(form.get(), "DefaultKoefR")->text(), QLocale().toString(1.05, 'g', 15));
    EXPECT_EQ(Get<QLineEdit>(form.get(), "MaxDeltaP")->text(), "1");
    EXPECT_EQ(Get<QLineEdit>(form.get(), "SourcePath")->text(), "/next/data/");
    EXPECT_EQ(Get<QLineEdit>(form.get(), "DBPath")->text(), Config->DBPath.AfterReboot);
    EXPECT_EQ(Get<QPushButton>(form.get(), "SourcePathBrowse")->toolTip(), "Пролистать");
    // Each row gives the name, initial value, minimum, maximum and step. The Scale row's value is
    // the 5000 set above.
    const struct {
        const char* name;
        int value, lo, hi, step;
    } spins[] = {{"GridStep3D", 200, 10, 1000, 5}, {"Scale", 5000, 1, 100000, 10}, {"GridStep2D", 200, 10, 1000, 5}};
    for (const auto& s : spins) {
        auto* spin = Get<QSpinBox>(form.get(), s.name);
        EXPECT_EQ(spin->value(), s.value);
        EXPECT_EQ(spin->minimum(), s.lo);
        EXPECT_EQ(spin->maximum(), s.hi);
        EXPECT_EQ(spin->singleStep(), s.step);
    }
    EXPECT_EQ(Get<QSpinBox>(form.get(), "Scale")->prefix(), "1:");
    EXPECT_EQ(Get<QComboBox>(form.get(), "FontName")->currentText(), "MS Sans Serif");
    auto* size = Get<QComboBox>(form.get(), "FontSize");
    EXPECT_EQ(size->currentText(), "8");
    QStringList sizes;
    for (int i = 0; i < size->count(); ++i)
        sizes << size->itemText(i);
    EXPECT_EQ(sizes.join(','), "4,6,8,9,10,11,12,14,15,16,18,20");
    auto* elements = Get<QListWidget>(form.get(), "Element");
    // Four colour elements, with the first selected on opening.
    ASSERT_EQ(elements->count(), 4);
    EXPECT_EQ(elements->currentRow(), 0);
    EXPECT_EQ(elements->item(3)->text(), "Поверхностный узел");
    EXPECT_EQ(Get<QPushButton>(form.get(), "Reset")->text(), "&Сброс");
    EXPECT_EQ(Get<QPushButton>(form.get(), "OkButton")->text(), "&ОК");
    EXPECT_EQ(Get<QPushButton>(form.get(), "CancelButton")->text(), "О&тмена");
}

TEST_F(ConfigFormTest, RefusedNumbersKeepTheDialogOpenWithTheFocusOnTheEdit)
{
    // Each row gives the control, the text typed and the one message expected. The coefficient
    // must lie in 1 to 2 and the pressure difference in 0 to 20. So 2.5, 0.99, 1e1 (read as 10)
    // and -1,5 (read as -1.5) break the range, while 1,2,3, an empty text, 2e1x and a font size of
    // 0 are refused as not a number.
    const struct {
        const char* edit;
        QString text;
        const char* message;
    } cases[] = {
        {"DefaultKoefR", QLocale().toString(2.5), "Коэффициент местных сопротивлений может принимать значения от 1 до 2"},
        {"DefaultKoefR", QLocale().toString(0.99), "Коэффициент местных сопротивлений может принимать значения от 1 до 2"},
        {"DefaultKoefR", "1,2,3", "Неверно указано число"},
        {"MaxDeltaP", QLocale().toString(20.5), "Разница давлений должна лежать в пределах от 0 до 20 м.вод.ст."},
        {"MaxDeltaP", "", "Неверно указано число"},
        {"MaxDeltaP", "-1", "Разница давлений должна лежать в пределах от 0 до 20 м.вод.ст."},
        {"MaxDeltaP", "2e1x", "Неверно указано число"},
        {"DefaultKoefR", "1e1", "Коэффициент местных сопротивлений может принимать значения от 1 до 2"},
        {"DefaultKoefR", "-1,5", "Коэффициент местных сопротивлений может принимать значения от 1 до 2"},
        {"FontSize", "0", "Неверно указано число"},
    };
    // Each case gets a fresh form, and the refusal must leave the TConfig at 1.05 and 8, as
    // checked at the end of each pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit + (" = " + c.text.toStdString()));
        // Messages is shared by all cases, so it is emptied before each form opens.
        Messages.Asked.clear();
        auto form = Open();
        // Page 1 is shown first; the focus check below must then hold for whichever page holds the
        // control.
        Get<QTabWidget>(form.get(), "Pages")->setCurrentIndex(1);
        if (QString(c.edit) == "FontSize")
            Get<QComboBox>(form.get(), c.edit)->setEditText(c.text);
        else
            Get<QLineEdit>(form.get(), c.edit)->setText(c.text);
        // OK runs the checks. A refusal shows one error box and leaves the dialog open and
        // unresolved, with result 0.
        Click(form.get(), "OkButton");
        ASSERT_EQ(Messages.Asked.size(), 1);
        EXPECT_EQ(Messages.Asked[0].Caption, "Тарнувель");
        EXPECT_EQ(Messages.Asked[0].Icon, TMessageIcon::Error);
        EXPECT_EQ(Messages.Asked[0].Text, QString::fromUtf8(c.message));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->result(), 0);
        EXPECT_EQ(QApplication::focusWidget(), form->findChild<QWidget*>(c.edit));
        EXPECT_EQ(Config->DefaultKoefR, 1.05);
        EXPECT_EQ(Config->Fontsize, 8);
    }
}

TEST_F(ConfigFormTest, LeavingAnEditChecksItAndButtonsDoNot)
{
    auto form = Open();
    auto* k = Get<QLineEdit>(form.get(), "DefaultKoefR");
    k->setFocus();
    k->setText(QLocale().toString(2.5));
    // Tabbing out of the edit runs its check, and the refusal puts focus back on the edit instead
    // of moving on.
    QTest::keyClick(k, Qt::Key_Tab);
    ASSERT_EQ(Messages.Asked.size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), k);

    Messages.Asked.clear();
    // Return in the edit triggers the default OK button, and its check shows exactly one message.
    QTest::keyClick(k, Qt::Key_Return);
    EXPECT_EQ(Messages.Asked.size(), 1) << "Enter presses OK, which checks once";
    EXPECT_TRUE(form->isVisible());

    // Letters stay out; a sign and an exponent get in for the check to judge,
    // and either separator types as the locale's.
    const QString separator = QLocale().decimalPoint();
    k->clear();
    // The x is dropped and the comma becomes the locale's separator.
    QTest::keyClicks(k, "x1,5");
    EXPECT_EQ(k->text(), "1" + separator + "5");
    k->clear();
    QTest::keyClicks(k, "-1.2e0");
    EXPECT_EQ(k->text(), "-1" + separator + "2e0");
    // -1.2e0 is -1.2, outside 1 to 2, yet Cancel closes without a message and the config keeps
    // 1.05.
    Messages.Asked.clear();
    Click(form.get(), "CancelButton");
    EXPECT_TRUE(Messages.Asked.isEmpty()) << "Cancel always closes";
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Config->DefaultKoefR, 1.05);
}

TEST_F(ConfigFormTest, OkHandsEverythingBackAndFoldersWaitForTheNextStart)
{
    // Kept to compare against the start folder the chooser is offered and against the Value that
    // OK must leave alone.
    const TAfterRebootStr oldSource = Config->SourcePath;
    auto form = Open();
    Get<QCheckBox>(form.get(), "ShowWarnings")->setChecked(false);
    // A comma reads as the separator whatever the locale, as in the grids.
    Get<QLineEdit>(form.get(), "DefaultKoefR")->setText("1,5");
    Get<QLineEdit>(form.get(), "MaxDeltaP")->setText("7");
    Get<QSpinBox>(form.get(), "Scale")->setValue(1000);
    Get<QSpinBox>(form.get(), "GridStep3D")->setValue(55);
    Get<QCheckBox>(form.get(), "LineSmooth")->setChecked(true);
    // The chosen folder has no trailing slash. AfterReboot stores it as given, and the slash
    // appears only after the Save and Load below.
    NextFolder = Dirs.Home() + "/new data";
    Click(form.get(), "SourcePathBrowse");
    // The chooser starts from the pending AfterReboot path, not from Value.
    EXPECT_EQ(FolderPrompts, QStringList{"Укажите расположение файлов с исходными данными|" + oldSource.AfterReboot});
    // An empty answer plays a cancelled chooser for the database folder.
    NextFolder.clear();
    Click(form.get(), "DBPathBrowse");
    EXPECT_EQ(FolderPrompts.last(), "Укажите расположение файлов баз данных, содержащих характеристики оборудования|"
                                        + Config->DBPath.AfterReboot);
    // Row 2 is the element whose style is SelCell, so Italic lands there.
    Get<QListWidget>(form.get(), "Element")->setCurrentRow(2);
    Get<QCheckBox>(form.get(), "Italic")->setChecked(true);
    auto* size = Get<QComboBox>(form.get(), "FontSize");
    size->setEditText("14");
    Click(form.get(), "OkButton");
    EXPECT_TRUE(Messages.Asked.isEmpty());
    EXPECT_EQ(form->result(), QDialog::Accepted);

    EXPECT_FALSE(Config->ShowWarnings);
    EXPECT_EQ(Config->DefaultKoefR, 1.5);
    EXPECT_EQ(Config->MaxDeltaP, 7.0);
    EXPECT_EQ(Config->Scale, 1000);
    EXPECT_EQ(Config->GridStep3D, 55);
    EXPECT_TRUE(Config->LineSmooth);
    EXPECT_EQ(Config->Fontsize, 14);
    // The typed size is also selected in the list, since it is one of the list's items.
    EXPECT_EQ(size->currentIndex(), size->findText("14"));
    EXPECT_EQ(Config->SelCell.Style, FontStyle::Italic);
    EXPECT_EQ(Config->SourcePath.Value, oldSource.Value) << "the open dialogs still start in the old folder";
    EXPECT_EQ(Config->SourcePath.AfterReboot, Dirs.Home() + "/new data");
    EXPECT_EQ(Config->DBPath, TConfig(Env).DBPath) << "no folder chosen: unchanged";
    // DoubleBuffer was untouched, so no 3D window is closed.
    EXPECT_EQ(Closed3D, 0);

    // A round trip through a settings store: after Load, the new source folder is in force as
    // Value, ending with a slash.
    TSettingsStore store;
    Config->Save(store);
    TConfig next(Env);
    // The working directory is saved and restored around Load so that later tests run from the
    // same directory.
    QString cwd = QDir::currentPath();
    next.Load(store, Messages);
    QDir::setCurrent(cwd);
    EXPECT_EQ(next.SourcePath.Value, Dirs.Home() + "/new data/");
}

TEST_F(ConfigFormTest, CancelAndResetAnsweredNoChangeNothing)
{
    {
        auto form = Open();
        // A name that is not in the list is added first so that setCurrentText can select it.
        Get<QComboBox>(form.get(), "FontName")->addItem("Some Font");
        Get<QComboBox>(form.get(), "FontName")->setCurrentText("Some Font");
        // With element row 0 selected, Bold goes to DataCell, which must stay at its default after
        // Cancel.
        Get<QCheckBox>(form.get(), "Bold")->setChecked(true);
        Get<QCheckBox>(form.get(), "ShowDims")->setChecked(false);
        Click(form.get(), "CancelButton");
        EXPECT_EQ(form->result(), QDialog::Rejected);
    }
    // d holds the defaults the config started with.
    const TConfig d(Env);
    EXPECT_EQ(Config->Font, d.Font);
    EXPECT_EQ(Config->DataCell, d.DataCell);
    EXPECT_TRUE(Config->ShowDims);

    auto form = Open();
    Get<QCheckBox>(form.get(), "Underline")->setChecked(true);
    Get<QComboBox>(form.get(), "FontSize")->setEditText("12");
    // CheckFontSize commits the typed 12 into the form's copy, which the No answer below must
    // keep.
    form->CheckFontSize();
    // Answers are handed out in order, one per question. No leaves the copy as edited.
    Messages.Answers = {TMessageAnswer::No};
    Click(form.get(), "Reset");
    ASSERT_EQ(Messages.Asked.size(), 1);
    EXPECT_EQ(Messages.Asked[0].Caption, "Подтверждение");
    EXPECT_EQ(Messages.Asked[0].Text, "Установить все цвета и стили в соответствии с умолчаниями?");
    EXPECT_EQ(Messages.Asked[0].Buttons, TMessageButtons::YesNo);
    EXPECT_EQ(form->Copy().DataCell.Style, FontStyle::Underline);
    EXPECT_EQ(form->Copy().Fontsize, 12);

    // Yes restores the default styles and size, both in the copy and in the widgets showing them.
    Messages.Answers = {TMessageAnswer::Yes};
    Click(form.get(), "Reset");
    EXPECT_EQ(form->Copy().DataCell, d.DataCell);
    EXPECT_EQ(form->Copy().Fontsize, 8);
    EXPECT_FALSE(Get<QCheckBox>(form.get(), "Underline")->isChecked());
    EXPECT_EQ(Get<QComboBox>(form.get(), "FontSize")->currentText(), "8");
}

TEST_F(ConfigFormTest, ColourPageEditsTheChosenElement)
{
    auto form = Open();
    Get<QTabWidget>(form.get(), "Pages")->setCurrentIndex(2);
    auto* sample = form->findChild<TConfigSampleGrid*>("Sample");
    ASSERT_NE(sample, nullptr);
    // h is the line height of the configured font plus 6. With dimensions shown, the header row
    // holds two lines, 2h - 6. For example, a 13-pixel font gives h = 19 and a header of 32.
    const int h = QFontMetrics([&] {
                      QFont f(Config->Font);
                      f.setPointSize(Config->Fontsize);
                      return f;
                  }()).height() + 6;
    EXPECT_EQ(sample->RowHeight(1), h);
    EXPECT_EQ(sample->RowHeight(0), 2 * h - 6);

    // A click on the sample's row of the current cell picks that element.
    QTest::mouseClick(sample, Qt::LeftButton, {}, QPoint(40, sample->RowHeight(0) + 1 + h + 3));
    // Sample rows run one past list rows, so sample row 2 is list row 1.
    EXPECT_EQ(Get<QListWidget>(form.get(), "Element")->currentRow(), 1);
    EXPECT_EQ(sample->SelectedRow(), 2);
    auto* back = Get<QPushButton>(form.get(), "BackColor");
    // The BackColor button's glyph shows the selected element's background.
    EXPECT_EQ(back->property("glyphColor").toUInt(), 0x800000u);
    NextColor = 0x00112233;
    Click(form.get(), "BackColor");
    EXPECT_EQ(ColorCurrent, 0x800000u);
    // The chooser opens at the button's bottom-left corner in global coordinates, starting from
    // the current colour.
    EXPECT_EQ(ColorAt, back->mapToGlobal(QPoint(0, back->height())));
    EXPECT_EQ(form->Copy().CurCell.Background, 0x00112233u);
    EXPECT_EQ(back->property("glyphColor").toUInt(), 0x00112233u);
    // No colour is picked, so the font colour keeps its value.
    NextColor.reset();
    Click(form.get(), "FontColor");
    EXPECT_EQ(form->Copy().CurCell.FontColor, 0xFFFFFFu);
    Get<QCheckBox>(form.get(), "StrikeOut")->setChecked(true);
    EXPECT_EQ(form->Copy().CurCell.Style, FontStyle::StrikeOut);
    // Changing the element reloads the style boxes from it, and the sample selects row 1 for list
    // row 0.
    Get<QListWidget>(form.get(), "Element")->setCurrentRow(0);
    EXPECT_FALSE(Get<QCheckBox>(form.get(), "StrikeOut")->isChecked());
    EXPECT_EQ(sample->SelectedRow(), 1);

    Get<QTabWidget>(form.get(), "Pages")->setCurrentIndex(0);
    Get<QCheckBox>(form.get(), "ShowDims")->setChecked(false);
    // Unchecking ShowDims drops the header to one line, h, at once.
    EXPECT_EQ(sample->RowHeight(0), h);
    EXPECT_EQ(Config->CurCell.Background, 0x800000u) << "nothing reaches the settings before OK";
}

TEST_F(ConfigFormTest, DoubleBufferingWarnsWithOpen3DWindowsAndClosesThemOnOk)
{
    {
        auto form = Open();
        // With no 3D windows open, changing double buffering needs no warning.
        Get<QCheckBox>(form.get(), "DoubleBuffer")->setChecked(false);
        EXPECT_TRUE(Messages.Asked.isEmpty());
        Click(form.get(), "CancelButton");
    }
    Open3D = 2;
    auto form = Open();
    auto* box = Get<QCheckBox>(form.get(), "DoubleBuffer");
    // With two windows open, turning it off warns that OK will close them.
    box->setChecked(false);
    ASSERT_EQ(Messages.Asked.size(), 1);
    EXPECT_EQ(Messages.Asked[0].Caption, "Сообщение");
    EXPECT_EQ(Messages.Asked[0].Text, "При изменении этого параметра после нажатия кнопки OK\r\n"
                                      "все окна с топологическими схемами будут закрыты");
    box->setChecked(true);
    EXPECT_EQ(Messages.Asked.size(), 1) << "back to the setting in force: no warning";
    box->setChecked(false);
    // OK with the changed setting closes the 3D windows through one service call and stores the
    // new value.
    Click(form.get(), "OkButton");
    EXPECT_EQ(Closed3D, 1);
    EXPECT_FALSE(Config->DoubleBuffer);
}

TEST_F(ConfigFormTest, PageAndBoundsAreRememberedForTheRun)
{
    QRect bounds;
    {
        auto form = Open();
        Get<QTabWidget>(form.get(), "Pages")->setCurrentIndex(1);
        // The size grows by 10 each way, so a restored default size would not pass.
        form->resize(form->width() + 10, form->height() + 10);
        bounds = form->geometry();
        Click(form.get(), "CancelButton");
    }
    auto form = Open();
    // The second form opens on the page and size of the first, even though that one was cancelled.
    EXPECT_EQ(Get<QTabWidget>(form.get(), "Pages")->currentIndex(), 1);
    EXPECT_EQ(form->geometry().size(), bounds.size());
    // Page 0 is chosen again so that forms opened afterwards remember the first page.
    Get<QTabWidget>(form.get(), "Pages")->setCurrentIndex(0);
    Click(form.get(), "CancelButton");
}

} // namespace

// No caption of the window is broken over two lines or cut: each label gets
// at least the width its text needs, on every page.
TEST_F(ConfigFormTest, CaptionsKeepOneLineAndFitTheirLabels)
{
    auto form = Open();
    // The form's tab widget is found by type. Each page is made current so that its labels are
    // shown and laid out.
    auto* pages = form->findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    for (int p = 0; p < pages->count(); ++p) {
        pages->setCurrentIndex(p);
        // Lets the new page's layout settle before the labels are measured.
        QCoreApplication::processEvents();
        for (QLabel* l : pages->widget(p)->findChildren<QLabel*>()) {
            // Hidden and empty labels have no caption to measure.
            if (l->text().isEmpty() || !l->isVisible())
                continue;
            const QFontMetrics fm(l->font());
            QString plain = l->text();
            // Mnemonic markers take no width, so they are removed before measuring.
            plain.remove(u'&');
            EXPECT_FALSE(l->wordWrap()) << plain.toStdString();
            EXPECT_GE(l->contentsRect().width(), fm.horizontalAdvance(plain)) << plain.toStdString();
        }
    }
}
