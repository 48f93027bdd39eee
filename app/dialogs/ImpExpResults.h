#pragma once
// "Экспорт": the document as a Kromvital file (".mdf") or, when it has
// calculation results, those as a tab-separated text file (".txt").
#include "app/ports/DocumentWindow.h"

#include <QString>
#include <QStringList>

#include <functional>

class IDocumentWindow;
class QWidget;

struct TExportServices {
    // The save dialog: filters as "description|pattern" pairs joined by
    // "|"; `filterIndex` comes in as the preset (from 1) and goes out as the
    // one chosen. An empty result means cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& filter,
                          const QString& defaultExt, int& filterIndex)>
        SaveFileName;
    // The Kromvital export of the document's mine (ExportSiblingFile by default).
    std::function<void(IDocumentWindow& document, const QString& path)> ExportMdf;
};

// "Кромвиталь 1.5 (*.mdf)|*.mdf", with "|Результаты расчета (*.txt)|*.txt"
// when the document has results.
QString ExportFilter(bool hasResults);
// 2 for a document with results that shows its results page, else 1.
int ExportPresetFilter(bool hasResults, TDocumentPage page);

// Asks for the name and exports by its extension. A name without one takes
// the chosen filter's. Throws EResultExportError "Указано неизвестное
// расширение файла" for any other extension, and the export's own errors;
// the application's error box shows them. False when cancelled.
bool ExecuteExport(IDocumentWindow& document, QWidget* parent, TExportServices services);

// The program's save dialog for a filter of "description|pattern" pairs.
QString ChooseSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                           const QString& defaultExt, int& filterIndex);
// The same, opening in folder.
QString ChooseSaveFileNameIn(QWidget* parent, const QString& title, const QString& filter,
                             const QString& defaultExt, int& filterIndex, const QString& folder);
