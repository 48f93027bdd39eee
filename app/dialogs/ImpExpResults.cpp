/*
 * Builds the export save dialog from a "description|pattern" filter string and writes the document
 * in the format that the file's extension names. ExportFilter and ExportPresetFilter give the
 * filter and the 1-based preset. ExecuteExport passes them to the injected or default save dialog,
 * adds the chosen filter's extension to a bare name, and then dispatches on that extension.
 * ChooseSaveFileNameIn turns the pairs into Qt name filters and keeps the dialog's default suffix
 * in step with the selected filter.
 */
#include "app/dialogs/ImpExpResults.h"

#include "app/ports/DocumentWindow.h"
#include "model/files/ImpExpKromvital.h"
#include "model/results/ResultExport.h"
#include "model/results/ResultLists.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>

namespace {

struct TFilterPair {
    QString Description;
    QString Pattern;
};

// Splits at every "|" and takes the parts two by two, so "A|*.a|B" gives ("A", "*.a") and ("B",
// "*").
QList<TFilterPair> SplitFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QList<TFilterPair> pairs;
    for (int i = 0; i < parts.size(); i += 2)
        // A description left without a pattern shows every file.
        pairs.append({parts[i], i + 1 < parts.size() ? parts[i + 1] : QStringLiteral("*")});
    return pairs;
}

// "*.mdf" gives ".mdf"; patterns without one give nothing.
QString PatternExtension(const QString& pattern)
{
    // Only the first of the ";"-separated patterns counts, so "*.mdf;*.txt" gives ".mdf". "*.*"
    // gives nothing because of its second star, and "*." gives nothing because it has no
    // extension.
    const QString first = pattern.section(u';', 0, 0).trimmed();
    if (first.startsWith(QStringLiteral("*.")) && first.indexOf(u'*', 1) < 0 && first.size() > 2)
        return first.mid(1);
    return QString();
}

// From the last dot of the name on; empty when the name has none.
QString FileExtension(const QString& path)
{
    // Only the file name is searched, so a dot in a folder name is ignored: "dir.v2/report" gives
    // empty.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

QString ExportFilter(bool hasResults)
{
    QString f = QStringLiteral("Кромвиталь 1.5 (*.mdf)|*.mdf");
    if (hasResults)
        f += QStringLiteral("|Результаты расчета (*.txt)|*.txt");
    return f;
}

int ExportPresetFilter(bool hasResults, TDocumentPage page)
{
    // The results preset is the second pair, which ExportFilter adds only when the document has
    // results.
    return hasResults && page == TDocumentPage::Results ? 2 : 1;
}

QString ChooseSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                           const QString& defaultExt, int& filterIndex)
{
    return ChooseSaveFileNameIn(parent, title, filter, defaultExt, filterIndex, QString());
}

QString ChooseSaveFileNameIn(QWidget* parent, const QString& title, const QString& filter,
                             const QString& defaultExt, int& filterIndex, const QString& folder)
{
    const QList<TFilterPair> pairs = SplitFilter(filter);
    QStringList names;
    for (const TFilterPair& p : pairs) {
        QString patterns = p.Pattern;
        patterns.replace(u';', u' ');
        // A description that already holds "(" is shown as it is. Any other gets its patterns
        // appended, with spaces in place of ";".
        names << (p.Description.contains(u'(') ? p.Description
                                               : p.Description + QStringLiteral(" (") + patterns + u')');
    }
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(names);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    auto suffixFor = [&](int index) {
        // Maps a 1-based filter index to a suffix without the dot: index 1 of the export filter
        // gives "mdf". An out-of-range index, or a pattern with no extension, falls back to
        // defaultExt with "*." and "." stripped, so ".mdf" also gives "mdf".
        const QString ext = index >= 1 && index <= pairs.size()
                                ? PatternExtension(pairs[index - 1].Pattern)
                                : QString();
        return ext.isEmpty() ? QString(defaultExt).remove(QStringLiteral("*.")).remove(u'.')
                             : ext.mid(1);
    };
    if (filterIndex >= 1 && filterIndex <= names.size())
        dialog.selectNameFilter(names[filterIndex - 1]);
    dialog.setDefaultSuffix(suffixFor(filterIndex));
    // Switching filters in the dialog changes the suffix that Qt adds to a bare name. A filter
    // text not found in names gives index 0, and so the default suffix.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& f) {
        dialog.setDefaultSuffix(suffixFor(int(names.indexOf(f)) + 1));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // The index is reported back 1-based, and is 0 when the selected filter text is not one of
    // names.
    filterIndex = int(names.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().constFirst();
}

bool ExecuteExport(IDocumentWindow& document, QWidget* parent, TExportServices services)
{
    // Services left empty fall back to the program's save dialog and the Kromvital export.
    if (!services.SaveFileName)
        services.SaveFileName = ChooseSaveFileName;
    if (!services.ExportMdf)
        services.ExportMdf = [](IDocumentWindow& doc, const QString& path) {
            ExportSiblingFile(doc.Mine(), path);
        };
    TResultLists& results = document.Results();
    const bool hasResults = results.HasResults();
    const QString filter = ExportFilter(hasResults);
    int index = ExportPresetFilter(hasResults, document.PageIndex());
    QString path = services.SaveFileName(parent, QStringLiteral("Экспорт"), filter,
                                         QStringLiteral(".mdf"), index);
    if (path.isEmpty())
        return false;
    // A custom SaveFileName may return a name without an extension. The chosen filter's extension
    // is then added, or ".mdf" when there is none. With results and index 2, "report" becomes
    // "report.txt".
    if (FileExtension(path).isEmpty()) {
        const QList<TFilterPair> pairs = SplitFilter(filter);
        QString ext = index >= 1 && index <= pairs.size() ? PatternExtension(pairs[index - 1].Pattern)
                                                          : QString();
        path += ext.isEmpty() ? QStringLiteral(".mdf") : ext;
    }
    // The extension is compared lower-cased, so "X.MDF" also goes to the Kromvital export.
    const QString ext = QLocale().toLower(FileExtension(path));
    if (ext == QLatin1String(".mdf")) {
        services.ExportMdf(document, path);
    } else if (ext == QLatin1String(".txt")) {
        // Only the hydraulic-branch columns and results are written to the text file.
        ExportResultsText(document.Columns(TColumnGroup::HydroBranch), results.HydroBranches(), path);
    } else {
        throw EResultExportError(QStringLiteral("Указано неизвестное расширение файла"));
    }
    return true;
}
