#pragma once
// Text lines of the reports' own pages (title pages, messages), written one
// below the other in cm from the margin corner.
#include "model/printing/PreviewDocument.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The usable size of the page being drawn (paper less the margins).
double UsableWidth(const TPreviewDocument& Doc);
double UsableHeight(const TPreviewDocument& Doc);

// The text at (X, Y), Y moved below it; a line that would end below the
// usable height goes to the top of a new page of the current orientation.
void WriteLineWithBreak(TPreviewDocument& Doc, TPreviewCanvas& Canvas, double X, double& Y,
                        const QString& Text);
// Text in lines that Fits, broken between words (inside a word only when it
// alone does not fit).
QStringList WrapWords(const QString& Text, const std::function<bool(const QString&)>& Fits);
// The text in lines no wider than the usable width from X, broken between
// words (inside a word only when it alone is too wide), each written as
// WriteLineWithBreak does.
void WriteWrappedText(TPreviewDocument& Doc, TPreviewCanvas& Canvas, double X, double& Y, const QString& Text);

void SetReportFont(TPreviewCanvas& Canvas, const QString& Name, int Size, TFontStyles Style = 0);

// The head of every title page: date left, time right, a rule, then the two
// program lines 5 cm below. Answers the y below them.
double DrawTitleHead(TPreviewDocument& Doc, TPreviewCanvas& Canvas, const QDateTime& Now,
                     const QString& SecondProgramLine);

// The footer of a report page: a rule, "Страница %d" at the left and the
// file's name ending at the right margin; the canvas keeps its attributes.
void DrawReportFooter(TPreviewDocument& Doc, TPreviewCanvas& Canvas, int PageIndex, const QString& FileName);
// Every page has one with page numbers, except a title page.
inline bool ReportPageHasFooter(bool PageNumbers, bool TitlePage, int PageIndex)
{
    return PageNumbers && (PageIndex > 0 || !TitlePage);
}

// The program lines of the title pages.
QString ProgramLine1();
QString ProgramLineWithVersion();
QString ProgramLineShort();
