/*
 * Writes the sheet passport and the legend's print flags as a text file of comment lines and value
 * lines, and reads them back in the same fixed order. PasportFileLines puts each value after a
 * comment line. ReadPasport walks the bytes with TLineReader, skipping one line before each value
 * and one more after each count, so writer and reader must change together. Line breaks are
 * flattened so each value keeps to one line; stamp cells carry theirs as "#", which the reader
 * turns back into CR LF.
 */
#include "model/printing/Pasport.h"

#include "model/base/Cp1251.h"
#include "model/base/WholeFile.h"

#include <QFile>

#include <limits>

TPasport Pasport;

void InitPasport()
{
    // Assigning a fresh value also drops every title line, text and stamp cell left from before,
    // not only the flags.
    Pasport = TPasport();
}

QString ReplaceAll(const QString& Text, const QString& What, const QString& By)
{
    // An empty What would match at every position and the loop would never end, so the text comes
    // back unchanged.
    if (What.isEmpty())
        return Text;
    QString result = Text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = result.indexOf(What, from);
        if (at < 0)
            return result;
        result.replace(at, What.size(), By);
        // Resuming after the inserted text keeps By from being searched again: with What "a" and
        // By "aa", "aa" becomes "aaa" with from 2, then "aaaa" with from 4, where no match is
        // left.
        from = at + By.size();
    }
}

namespace {

const QString LineBreak = QStringLiteral("\r\n");
const QString CellBreak = QStringLiteral("#");

QString CellToLine(const QString& Cell)
{
    // CR LF pairs go first so each becomes one "#" rather than two; then any lone CR or LF becomes
    // "#" too, so "a\r\nb\nc" gives "a#b#c".
    QString text = ReplaceAll(Cell, LineBreak, CellBreak);
    text.replace(QLatin1Char('\r'), CellBreak);
    text.replace(QLatin1Char('\n'), CellBreak);
    return text;
}

QString OneLine(const QString& Text)
{
    // Each CR and each LF becomes a blank of its own, so "a\r\nb" is written as "a  b" with two
    // blanks.
    QString text = Text;
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString Flag(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

template<size_t N> void AddCells(QStringList& Lines, const std::array<QString, N>& Cells)
{
    for (const QString& cell : Cells)
        Lines << CellToLine(cell);
}

// Lines one at a time, so that a count from the file never reserves memory.
class TLineReader {
public:
    explicit TLineReader(const QByteArray& Bytes) : m_bytes(Bytes) { }

    // Splits on LF, drops one CR before it and decodes the bytes with Cp1251ToString. The last
    // line needs no LF, and a final LF yields no extra empty line, because the position then
    // equals the size.
    bool Next(QString& Line)
    {
        if (m_pos >= m_bytes.size())
            return false;
        qsizetype end = m_bytes.indexOf('\n', m_pos);
        if (end < 0)
            end = m_bytes.size();
        qsizetype stop = end;
        if (stop > m_pos && m_bytes[stop - 1] == '\r')
            --stop;
        Line = Cp1251ToString(m_bytes.constData() + m_pos, stop - m_pos);
        m_pos = end + 1;
        return true;
    }

    bool Skip()
    {
        QString line;
        return Next(line);
    }

    // A leading integer; the rest of the line is ignored. Values beyond the
    // int range saturate.
    bool Number(int& Value)
    {
        QString line;
        if (!Next(line))
            return false;
        qsizetype i = 0;
        while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
            ++i;
        bool negative = false;
        if (i < line.size() && (line[i] == QLatin1Char('-') || line[i] == QLatin1Char('+'))) {
            negative = line[i] == QLatin1Char('-');
            ++i;
        }
        const qsizetype digits = i;
        qint64 v = 0;
        while (i < line.size() && line[i] >= QLatin1Char('0') && line[i] <= QLatin1Char('9')) {
            // Digits stop adding once the value passes the int maximum, so v stays below ten times
            // that maximum and cannot overflow qint64. The clamp then saturates, so "-2147483649"
            // gives INT_MIN.
            if (v <= qint64(std::numeric_limits<int>::max()))
                v = v * 10 + (line[i].unicode() - '0');
            ++i;
        }
        // No digit after the blanks and sign, as in an empty line, "abc" or a lone "-", means the
        // line holds no number.
        if (i == digits)
            return false;
        if (negative)
            v = -v;
        v = std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        Value = int(v);
        return true;
    }

    bool Flag(bool& Value)
    {
        int v = 0;
        if (!Number(v))
            return false;
        // Any non-zero number sets the flag, so "-3" reads as true; only a value of zero, such as
        // "0" or "00x", clears it.
        Value = v != 0;
        return true;
    }

    bool Text(QString& Value) { return Next(Value); }

    bool Cell(QString& Value)
    {
        QString line;
        if (!Next(line))
            return false;
        // Each "#" becomes CR LF again, undoing CellToLine.
        Value = ReplaceAll(line, CellBreak, LineBreak);
        return true;
    }

    template<size_t N> bool Cells(std::array<QString, N>& Values)
    {
        for (QString& value : Values)
            if (!Cell(value))
                return false;
        return true;
    }

private:
    // A reference to the caller's bytes: the reader must not outlive the QByteArray it was built
    // on.
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

QStringList PasportFileLines(const TPasport& Value, const TLegendFlags& Legend)
{
    const TMineName& name = Value.MineName;
    const TShapka& shapka = Value.Shapka;
    QStringList lines;
    lines << QStringLiteral("---- версия файла ") << QStringLiteral("1");
    lines << QStringLiteral("---- 1: заголовок печатать; 0: заголовок не печатать ") << Flag(name.Print);
    // The count comes before the lines so the reader knows how many value lines to take; OneLine
    // keeps a multi-line title entry from adding lines beyond that count.
    lines << QStringLiteral("---- количество строк заголовка") << QString::number(name.Lines.size());
    lines << QStringLiteral("---- строки заголовка (количество должно совпадать с заявленным числом)");
    for (const QString& line : name.Lines)
        lines << OneLine(line);
    lines << QStringLiteral("---- период") << OneLine(name.Period);
    lines << QStringLiteral("---- 1: пласт отмечен; 0: пласт не отмечен") << Flag(name.Layer.Enabled);
    lines << QStringLiteral("---- пласт") << OneLine(name.Layer.Text);
    lines << QStringLiteral("---- 1: условные обозначения печатать; 0: условные обозначения не печатать")
          << Flag(Value.PrintLegend);
    lines << QStringLiteral("---- количество условных обозначений") << QString::number(LegendEntryCount);
    lines << QStringLiteral("---- 1: условное обозначение печатать; 0: условное обозначение не печатать");
    for (bool flag : Legend)
        lines << Flag(flag);
    lines << QStringLiteral("---- 1: подпись печатать; 0: подпись не печатать")
          << Flag(Value.MineLabel.Print);
    lines << QStringLiteral("---- главный инженер") << OneLine(Value.MineLabel.ChiefEngineer);
    lines << QStringLiteral("---- начальник ВТБ") << OneLine(Value.MineLabel.HeadVTB);
    lines << QStringLiteral("---- 1: штамп печатать; 0: штамп не печатать") << Flag(shapka.Print);
    lines << QStringLiteral("---- таблица 1 слева (4 столбца, 11 строк, всего 44 значения). "
                            "Перечисление значений сверху вниз справа налево.");
    AddCells(lines, shapka.T1);
    lines << QStringLiteral("---- таблица 2 справа сверху (1 столбец, 2 строки, всего 2 значения). "
                            "Перечисление значений сверху вниз справа налево.");
    AddCells(lines, shapka.T2);
    lines << QStringLiteral("---- таблица 3 справа снизу (2 столбца, 2 строки, всего 4 значения). "
                            "Перечисление значений сверху вниз справа налево.");
    AddCells(lines, shapka.T3);
    lines << QStringLiteral("---- таблица 4 внутри правой нижней ячейки таблицы 3 (3 столбца, 2 "
                            "строки, всего 6 значений). Перечисление значений сверху вниз справа "
                            "налево.");
    AddCells(lines, shapka.T4);
    return lines;
}

void SavePasportFile(const QString& FileName, const TPasport& Value, const TLegendFlags& Legend)
{
    SaveTextFile(FileName, PasportFileLines(Value, Legend));
}

bool ReadPasport(const QByteArray& Bytes, TPasport& Value, TLegendFlags& Legend)
{
    TLineReader in(Bytes);
    TMineName& name = Value.MineName;
    int version = 0;
    // Each value is preceded by its comment line, which Skip passes over whatever it says.
    if (!in.Skip() || !in.Number(version))
        return false;
    if (!in.Skip() || !in.Flag(name.Print))
        return false;
    int count = 0;
    // After a count comes one more comment line before the listed values, hence the second Skip.
    if (!in.Skip() || !in.Number(count) || !in.Skip())
        return false;
    // Old title lines are dropped only once the count has been read; a count of zero or below
    // reads no lines.
    name.Lines.clear();
    for (int i = 0; i < count; ++i) {
        QString line;
        if (!in.Text(line))
            return false;
        name.Lines << line;
    }
    if (!in.Skip() || !in.Text(name.Period))
        return false;
    if (!in.Skip() || !in.Flag(name.Layer.Enabled))
        return false;
    if (!in.Skip() || !in.Text(name.Layer.Text))
        return false;
    if (!in.Skip() || !in.Flag(Value.PrintLegend))
        return false;
    if (!in.Skip() || !in.Number(count) || !in.Skip())
        return false;
    // No more flags than the array holds are read; with a smaller count the remaining entries of
    // Legend keep their previous values.
    for (int i = 0; i < std::min(count, LegendEntryCount); ++i)
        if (!in.Flag(Legend[size_t(i)]))
            return false;
    if (!in.Skip() || !in.Flag(Value.MineLabel.Print))
        return false;
    if (!in.Skip() || !in.Text(Value.MineLabel.ChiefEngineer))
        return false;
    if (!in.Skip() || !in.Text(Value.MineLabel.HeadVTB))
        return false;
    TShapka& shapka = Value.Shapka;
    if (!in.Skip() || !in.Flag(shapka.Print))
        return false;
    // The four tables are read in the order written, each after its comment line; the first short
    // read stops the chain.
    return in.Skip() && in.Cells(shapka.T1) && in.Skip() && in.Cells(shapka.T2) && in.Skip() &&
           in.Cells(shapka.T3) && in.Skip() && in.Cells(shapka.T4);
}

bool LoadPasportFile(const QString& FileName, TPasport& Value, TLegendFlags& Legend)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes;
    try {
        // ReadWholeFile reports failure by throwing; any std::exception becomes a false result,
        // like a failed open.
        bytes = ReadWholeFile(file, MaxPasportFileSize);
    } catch (const std::exception&) {
        return false;
    }
    return ReadPasport(bytes, Value, Legend);
}
