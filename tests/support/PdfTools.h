/*
 * Runs poppler's pdfinfo and pdftotext as child processes and parses their standard output with
 * regular expressions, so PDF tests can check page sizes and where words sit on a page. RunTool is
 * the shared step. When a tool cannot start or gives no output, nothing matches and both parsers
 * return empty lists.
 */
#pragma once
// The poppler tools the PDF tests read their files with.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// What the program wrote to its standard output.
inline QString RunTool(const QString& program, const QStringList& args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(program, args);
    // Once timeoutMs has passed, whatever output was written so far is read and returned.
    p.waitForFinished(timeoutMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The sizes pdfinfo reports for the first pages, "595 x 842" each.
inline QStringList PdfPageSizes(const QString& pdf, int pages)
{
    QStringList sizes;
    const QString out =
        RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                            QString::number(pages), pdf});
    // Sizes come in points and may have decimals; each is rounded, so "595.276 x 841.89" becomes
    // "595 x 842".
    static const QRegularExpression size(QStringLiteral(R"(size:\s+([\d.]+) x ([\d.]+))"));
    // Every matching line adds one entry, so a PDF with fewer pages than asked gives fewer
    // entries.
    for (const QString& line : out.split(u'\n'))
        if (const QRegularExpressionMatch m = size.match(line); m.hasMatch())
            sizes << QStringLiteral("%1 x %2")
                         .arg(qRound(m.captured(1).toDouble()))
                         .arg(qRound(m.captured(2).toDouble()));
    return sizes;
}

struct TPdfWordBox {
    QString Text;
    double Left = 0, Top = 0, Right = 0, Bottom = 0; // points
};

// The words of one page with their boxes (pdftotext -bbox).
inline std::vector<TPdfWordBox> PdfWordBoxes(const QString& pdf, int page = 1)
{
    const QString html = RunTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                  QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<TPdfWordBox> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Capture 5 is the word's text, kept as written in the HTML. Captures 1 to 4 fill Left,
        // Top, Right and Bottom in the struct's field order.
        out.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                       m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return out;
}
