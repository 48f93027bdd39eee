// The document window's files road: opening a model file into the window,
// saving it in the chosen format, and the save dialog.
#include "app/document/ChildUnit.h"

#include "app/common/ScreenFeedback.h"
#include "app/common/WaitCursor.h"
#include "app/frame/FrameProgress.h"
#include "app/frame/MainUnit.h"
#include "model/base/FileErrors.h"
#include "model/base/MessageService.h"
#include "model/base/Progress.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/mine/FormatVersions.h"
#include "model/settings/Config.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {

QString ConfirmCaption()
{
    return QStringLiteral("Подтверждение");
}

// The grids' column fits for a scope: the rows and the columns applied
// together cost one scan of the mine.
class TColumnFitHold {
public:
    TColumnFitHold(IChildGrid& a, IChildGrid& b) : m_a(a), m_b(b)
    {
        m_a.HoldColumnFit(true);
        m_b.HoldColumnFit(true);
    }
    ~TColumnFitHold()
    {
        m_a.HoldColumnFit(false);
        m_b.HoldColumnFit(false);
    }
    TColumnFitHold(const TColumnFitHold&) = delete;
    TColumnFitHold& operator=(const TColumnFitHold&) = delete;

private:
    IChildGrid& m_a;
    IChildGrid& m_b;
};

// The document's busy count for a scope: the frame holds input meanwhile.
class TBusyScope {
public:
    explicit TBusyScope(int& counter) : m_counter(counter) { ++m_counter; }
    ~TBusyScope() { --m_counter; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    int& m_counter;
};

} // namespace

const QString& BuildSaveFilter()
{
    static const QString filter = [] {
        QString f;
        for (int version : {CurrentFormatVersion, CurrentFormatVersion - 1})
            f += QStringLiteral("Файлы исходных данных %1 (*.tnv)|*.tnv|").arg(FormatVersionText(version));
        return f;
    }();
    return filter;
}

QString SavePresetName(const QString& fileName)
{
    static const QString suffix = QStringLiteral(".tnv");
    return fileName.endsWith(suffix) ? fileName.chopped(suffix.size()) : fileName;
}

QString ChooseModelSaveFile(QWidget* parent, const QString& filter, const QString& fileName, int& filterIndex)
{
    const QStringList parts = filter.split(u'|', Qt::SkipEmptyParts);
    QStringList descriptions;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        descriptions << parts[i];
    QFileDialog dialog(parent, QStringLiteral("Сохранить как"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("tnv"));
    dialog.setNameFilters(descriptions);
    if (filterIndex >= 1 && filterIndex <= descriptions.size())
        dialog.selectNameFilter(descriptions[filterIndex - 1]);
    const QFileInfo preset(fileName);
    if (preset.isAbsolute()) {
        dialog.setDirectory(preset.absolutePath());
        dialog.selectFile(preset.fileName());
    } else {
        dialog.selectFile(fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    filterIndex = int(descriptions.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().constFirst();
}

// ---------------------------------------------------------------------------

void TChildForm::RefreshGrids()
{
    m_uzelGrid->ListChanged();
    m_branchGrid->ListChanged();
    m_results->UpdateRowCount();
}

TOpenResult TChildForm::OpenFile(const QString& given)
{
    // A relative path would name another file once the current folder
    // changes: the document keeps the full one.
    const QString path = QDir::isRelativePath(given) ? FullFileName(given) : given;
    if (Config)
        Config->AddRecentFile(path);
    TOpenResult result = TOpenResult::NotRead;
    {
        TWaitCursor wait;
        // The screen is drawn before the read (the open dialog's place too;
        // the mine is still empty), then the bar shows the share read while
        // nothing else runs. The files of the start are opened while the
        // frame is being shown, before it is on the screen: nothing to draw
        // then, and events let through inside the show would run before it.
        if (!m_frame || m_frame->testAttribute(Qt::WA_Mapped))
            ShowScreenNow();
        const QFileInfo info(path);
        // Only a regular file is read: a folder or a pipe of that name is
        // as good as missing (and a pipe would never end).
        if (!info.isFile()) {
            Messages().Error(QStringLiteral("Ошибка"), QStringLiteral("Файл %1 не найден").arg(path));
            if (Config && !Config->Files.isEmpty())
                Config->Files.removeFirst();
        } else if (info.suffix().toLower() == QLatin1String("tnv")) {
            TFrameProgress progress(m_frame);
            switch (LoadFromFile(*m_state, path, Messages(), TSchemaScale::Current(), &progress)) {
            case TLoadResult::Loaded:
                result = TOpenResult::Read;
                break;
            case TLoadResult::Failed:
                break;
            case TLoadResult::UnknownFormat:
                m_forceClose = true;
                result = TOpenResult::UnknownFormat;
                break;
            }
            {
                const TColumnFitHold fits(*m_uzelGrid, *m_branchGrid);
                // What a failed read left in the mine is shown too.
                RefreshGrids();
                if (result == TOpenResult::Read)
                    ApplyColumns();
            }
            if (result == TOpenResult::Read) {
                SetModified(false);
                SetResultsOutdated(false);
                ShowMineName();
                m_uzelGrid->GridClick();
                m_branchGrid->GridClick();
                SetHasFile(true);
                if (m_frame && m_frame->GetActiveChild() == this)
                    FormActivate();
            }
        }
    }
    if (m_frame)
        m_frame->UpdateRecentFilesMenu();
    RefreshEquipmentPanel();
    NotifyFrame();
    return result;
}

bool TChildForm::ConfirmSaveFormat(bool asNew)
{
    const int version = FormatVersion();
    if (version == CurrentFormatVersion)
        return true;
    if (asNew) {
        return Messages().Show(ConfirmCaption(),
                               QStringLiteral("При сохранении данных в файл устаревшей версии (%1) часть информации\r\n"
                                              "может быть потеряна. Вы хотите продолжить?")
                                   .arg(FormatVersionText(version)),
                               TMessageIcon::Warning, TMessageButtons::YesNo)
            == TMessageAnswer::Yes;
    }
    const QString text =
        QStringLiteral("При сохранении данных в файл раннего формата часть информации\r\nможет быть потеряна. "
                       "Вы хотите сохранить файл в новом формате\r\n(файл нельзя будет открыть в предыдущих "
                       "версиях программы)?\r\n\r\n  \"Да\" - сохранить файл в новом формате (версия %1);\r\n  "
                       "\"Нет\" - сохранить в старом формате (версия %2);\r\n  \"Отмена\" - отменить операцию "
                       "сохранения.")
            .arg(FormatVersionText(CurrentFormatVersion), FormatVersionText(version));
    switch (Messages().Show(ConfirmCaption(), text, TMessageIcon::Warning, TMessageButtons::YesNoCancel)) {
    case TMessageAnswer::Yes:
        m_state->SetFormatVersion(CurrentFormatVersion);
        return true;
    case TMessageAnswer::No:
        return true;
    default:
        return false;
    }
}

bool TChildForm::Save(bool asNew)
{
    ReadColumnWidths();

    int filterIndex = FormatVersion() == CurrentFormatVersion ? 1 : 2;
    QString target = FileName();
    const bool named = !HasFile() || asNew;
    if (named) {
        const auto& choose = m_services.ChooseSaveFile ? m_services.ChooseSaveFile : ChooseModelSaveFile;
        const QString chosen = choose(this, BuildSaveFilter(), SavePresetName(FileName()), filterIndex);
        if (chosen.isEmpty())
            return false;
        target = chosen;
    }
    m_state->SetFormatVersion(filterIndex == 1 ? CurrentFormatVersion : CurrentFormatVersion - 1);
    if (!ConfirmSaveFormat(asNew))
        return false;

    bool written = false;
    {
        // A large mine deflates for a while: the bar shows the share done and
        // input waits as during a check. What the save dialog or the
        // question covered is drawn again first.
        ShowScreenNow();
        TWaitCursor wait;
        TBusyScope busy(m_busyCount);
        TFrameProgress progress(m_frame);
        // The name, the caption and the recent list change only once the
        // file is written.
        written = SaveToFile(*m_state, target, Messages(), &progress);
    }
    SetHasFile(written);
    if (written) {
        SetModified(false);
        if (named && Config)
            Config->AddRecentFile(target);
    }
    if (m_frame)
        m_frame->UpdateRecentFilesMenu();
    NotifyFrame();
    return written;
}

void TChildForm::RefreshAfterLoad()
{
    {
        const TColumnFitHold fits(*m_uzelGrid, *m_branchGrid);
        ApplyColumns();
        RefreshGrids();
    }
    m_uzelGrid->GridClick();
    m_branchGrid->GridClick();
    RefreshEquipmentPanel();
    NotifyFrame();
}
