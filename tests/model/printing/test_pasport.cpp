/*
 * Checks the passport: its defaults, the ReplaceAll helper, the text file it is kept in, and
 * reading that file back when damaged or oversized. PasportFileLines turns a passport and legend
 * flags into lines, with values set off by comment lines starting with ----. TextFileBytes and
 * SavePasportFile turn those lines into CP1251 bytes with CRLF endings. ReadPasport parses such
 * bytes, and LoadPasportFile parses a file, into a passport and flags the caller passes in,
 * returning whether the read succeeded. Fields are filled as they are read, so a failed read keeps
 * what came before the fault.
 */
#include "model/printing/Pasport.h"

#include "model/base/Cp1251.h"
#include "model/base/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every field gets a value unlike the defaults, with all Print flags false, and T2's first cell
// holds a CRLF, so a round trip cannot pass by chance.
TPasport FilledPasport()
{
    TPasport p;
    p.MineName.Lines = {QStringLiteral("Шахта «Северная»"), QStringLiteral("горизонт -400")};
    p.MineName.Print = false;
    p.MineName.Layer = {true, QStringLiteral("k8")};
    p.MineName.Period = QStringLiteral("2026-2027");
    p.PrintLegend = false;
    p.MineLabel = {false, QStringLiteral("Петров П.П."), QStringLiteral("Сидоров С.С.")};
    p.Shapka.Print = false;
    for (size_t i = 0; i < p.Shapka.T1.size(); ++i)
        p.Shapka.T1[i] = QStringLiteral("t1-%1").arg(i);
    p.Shapka.T2 = {QStringLiteral("Схема\r\nтрубопровода"), QStringLiteral("лист")};
    p.Shapka.T3 = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString()};
    p.Shapka.T4 = {QString(),           QStringLiteral("П"), QString(),
                   QStringLiteral("1"), QString(),           QStringLiteral("3")};
    return p;
}

// Builds flags with just the listed indices set.
TLegendFlags Flags(std::initializer_list<int> On)
{
    TLegendFlags f{};
    for (int i : On)
        f[size_t(i)] = true;
    return f;
}

void ExpectSame(const TPasport& a, const TPasport& b)
{
    EXPECT_EQ(a.MineName.Lines, b.MineName.Lines);
    EXPECT_EQ(a.MineName.Print, b.MineName.Print);
    EXPECT_EQ(a.MineName.Layer.Enabled, b.MineName.Layer.Enabled);
    EXPECT_EQ(a.MineName.Layer.Text, b.MineName.Layer.Text);
    EXPECT_EQ(a.MineName.Period, b.MineName.Period);
    EXPECT_EQ(a.PrintLegend, b.PrintLegend);
    EXPECT_EQ(a.MineLabel.Print, b.MineLabel.Print);
    EXPECT_EQ(a.MineLabel.ChiefEngineer, b.MineLabel.ChiefEngineer);
    EXPECT_EQ(a.MineLabel.HeadVTB, b.MineLabel.HeadVTB);
    EXPECT_EQ(a.Shapka.Print, b.Shapka.Print);
    EXPECT_EQ(a.Shapka.T1, b.Shapka.T1);
    EXPECT_EQ(a.Shapka.T2, b.Shapka.T2);
    EXPECT_EQ(a.Shapka.T3, b.Shapka.T3);
    EXPECT_EQ(a.Shapka.T4, b.Shapka.T4);
}

QByteArray FileBytes(const QStringList& Lines)
{
    return TextFileBytes(Lines);
}

} // namespace

// The global passport is altered first so the test sees InitPasport reset it: everything prints
// except the layer line, and the title and cells are empty.
TEST(Pasport, DefaultsPrintAllButTheSeamLine)
{
    Pasport.MineName.Print = false;
    Pasport.Shapka.T1[3] = QStringLiteral("x");
    InitPasport();
    EXPECT_TRUE(Pasport.MineName.Print);
    EXPECT_FALSE(Pasport.MineName.Layer.Enabled);
    EXPECT_TRUE(Pasport.PrintLegend);
    EXPECT_TRUE(Pasport.MineLabel.Print);
    EXPECT_TRUE(Pasport.Shapka.Print);
    EXPECT_TRUE(Pasport.Shapka.T1[3].isEmpty());
    EXPECT_TRUE(Pasport.MineName.Lines.isEmpty());
}

// Each match is replaced once, left to right, without searching the inserted text again: replacing
// a by aa turns aaa into six a's instead of looping. An empty pattern changes nothing.
TEST(Pasport, ReplaceAllEndsWhenTheReplacementHoldsWhatItReplaces)
{
    struct Case {
        const char* text;
        const char* what;
        const char* by;
        const char* expected;
    } cases[] = {
        {"a#b##c", "#", "\r\n", "a\r\nb\r\n\r\nc"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"xyxy", "xy", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(QString::fromUtf8(c.text), QString::fromUtf8(c.what), QString::fromUtf8(c.by)),
                  QString::fromUtf8(c.expected))
            << c.text;
}

TEST(Pasport, FileIsCp1251WithCrLfAndACommentBeforeEveryValue)
{
    const TPasport p = FilledPasport();
    const QStringList lines = PasportFileLines(p, Flags({0, 2, 10}));
    // 2 per single value, the title lines, 11 flags, 56 cells.
    ASSERT_EQ(lines.size(), 12 * 2 + 6 + 2 + 11 + 56);
    // Index 1 holds the version 1, index 3 the title's Print as 0, index 5 the count of two title
    // lines, and index 7 the first of those lines.
    EXPECT_EQ(lines[0], QStringLiteral("---- версия файла "));
    EXPECT_EQ(lines[1], QStringLiteral("1"));
    EXPECT_EQ(lines[3], QStringLiteral("0"));
    EXPECT_EQ(lines[5], QStringLiteral("2"));
    EXPECT_EQ(lines[7], QStringLiteral("Шахта «Северная»"));
    EXPECT_EQ(lines[9], QStringLiteral("---- период"));
    // The flags begin two lines after the count, one 0 or 1 per line: flags 0, 2 and 10 read
    // 10100000001.
    const qsizetype legend = lines.indexOf(QStringLiteral("---- количество условных обозначений"));
    ASSERT_GT(legend, 0);
    EXPECT_EQ(lines[legend + 1], QStringLiteral("11"));
    EXPECT_EQ(lines.mid(legend + 3, 11).join(QString()), QStringLiteral("10100000001"));
    // A break inside a value is written as #, so no line holds a CR or an LF.
    EXPECT_TRUE(lines.contains(QStringLiteral("Схема#трубопровода")));
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.txt"));
    SavePasportFile(path, p, Flags({}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file starts with the CP1251 version lines, ends with the last cell 3 and a CRLF, and has
    // no LF without a CR.
    EXPECT_TRUE(bytes.startsWith(StringToCp1251(QStringLiteral("---- версия файла \r\n1\r\n"))));
    EXPECT_TRUE(bytes.endsWith("\r\n3\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
}

TEST(Pasport, SaveThenLoadRestoresEveryField)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.txt"));
    struct Case {
        const char* name;
        TPasport value;
        TLegendFlags legend;
    };
    TPasport empty;
    TPasport withBreaks = FilledPasport();
    // Breaks typed in place may come as lone LF or CR; they must not split the file.
    withBreaks.Shapka.T3[1] = QStringLiteral("one\ntwo\rthree");
    std::vector<Case> cases = {
        {"filled", FilledPasport(), Flags({1, 3, 5, 7, 9})},
        {"empty title", empty, Flags({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"lone breaks", withBreaks, Flags({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavePasportFile(path, c.value, c.legend);
        TPasport read;
        // Each read starts from a stale title line and flag 4, so a load must overwrite both.
        read.MineName.Lines = {QStringLiteral("old")};
        TLegendFlags legend = Flags({4});
        ASSERT_TRUE(LoadPasportFile(path, read, legend));
        TPasport expected = c.value;
        // Any break comes back as CRLF: one\ntwo\rthree is expected as one\r\ntwo\r\nthree.
        expected.Shapka.T3[1] =
            ReplaceAll(expected.Shapka.T3[1], QStringLiteral("\n"), QStringLiteral("\r\n"));
        expected.Shapka.T3[1].replace(QStringLiteral("o\rt"), QStringLiteral("o\r\nt"));
        ExpectSame(read, expected);
        EXPECT_EQ(legend, c.legend);
    }
}

TEST(Pasport, TitleWithNoLinesIsWrittenWithCountZero)
{
    const QStringList lines = PasportFileLines(TPasport(), Flags({}));
    // With no title lines, the count is 0 and the period's comment comes two lines after it.
    EXPECT_EQ(lines[5], QStringLiteral("0"));
    EXPECT_EQ(lines[7], QStringLiteral("---- период"));
}

// Bad and odd files, edited line by line from a good one.
TEST(Pasport, FileCountsAndDamage)
{
    // Each case edits a copy of a good file written with no flags, then reads it into a passport
    // with a stale title line and flag 8 set.
    const QStringList good = PasportFileLines(FilledPasport(), Flags({}));
    // The index of the title count; legendCount is the index of the legend count, whose flags
    // start two lines later.
    const qsizetype titleCount = 5;
    const qsizetype legendCount = good.indexOf(QStringLiteral("---- количество условных обозначений")) + 1;
    struct Case {
        const char* name;
        std::function<QStringList(QStringList)> edit;
        bool ok;
        std::function<void(const TPasport&, const TLegendFlags&)> check;
    };
    const std::vector<Case> cases = {
        {"legend count 5 sets the first five flags and leaves the rest",
         [&](QStringList l) {
             // Five flags are read and set. The other six keep their prior state, so flag 8 stays
             // on, and the fields after the legend are still read.
             l[legendCount] = QStringLiteral("5");
             for (int i = 0; i < 11; ++i)
                 if (i < 5)
                     l[legendCount + 2 + i] = QStringLiteral("1");
             for (int i = 0; i < 6; ++i)
                 l.removeAt(legendCount + 2 + 5);
             return l;
         },
         true,
         [](const TPasport& p, const TLegendFlags& f) {
             EXPECT_EQ(f, Flags({0, 1, 2, 3, 4, 8}));
             EXPECT_EQ(p.MineLabel.ChiefEngineer, QStringLiteral("Петров П.П."));
         }},
        {"legend count 12 fails on the comment after the twelfth line",
         [&](QStringList l) {
             // Twelve flag values make the read fail: all eleven flags are set, but the fields
             // after the legend stay empty.
             l[legendCount] = QStringLiteral("12");
             for (int i = 0; i < 11; ++i)
                 l[legendCount + 2 + i] = QStringLiteral("1");
             l.insert(legendCount + 2 + 11, QStringLiteral("0"));
             return l;
         },
         false,
         [](const TPasport& p, const TLegendFlags& f) {
             EXPECT_EQ(f, Flags({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
             EXPECT_TRUE(p.MineLabel.ChiefEngineer.isEmpty());
         }},
        {"negative legend count reads no flags",
         [&](QStringList l) {
             // A negative count reads no flag lines; the eleven are removed so the rest of the
             // file stays aligned.
             l[legendCount] = QStringLiteral("-3");
             for (int i = 0; i < 11; ++i)
                 l.removeAt(legendCount + 2);
             return l;
         },
         true, [](const TPasport&, const TLegendFlags& f) { EXPECT_EQ(f, Flags({8})); }},
        {"huge title count reads to the end and fails",
         [&](QStringList l) {
             // The reader keeps taking lines as title lines until the file runs out, then fails.
             l[titleCount] = QStringLiteral("2000000000");
             return l;
         },
         false, [](const TPasport& p, const TLegendFlags&) { EXPECT_GT(p.MineName.Lines.size(), 90); }},
        {"negative title count reads no lines",
         [&](QStringList l) {
             l[titleCount] = QStringLiteral("-1");
             // Both title lines go, since a negative count reads none.
             l.removeAt(7);
             l.removeAt(7);
             return l;
         },
         true, [](const TPasport& p, const TLegendFlags&) { EXPECT_TRUE(p.MineName.Lines.isEmpty()); }},
        {"trailing text after a number is ignored, other numbers than 0 tick",
         [&](QStringList l) {
             // Only the leading number counts: -7 is not 0 so Print is on, and 2 строки reads as
             // 2.
             l[3] = QStringLiteral(" -7 да");
             l[titleCount] = QStringLiteral("2 строки");
             return l;
         },
         true, [](const TPasport& p, const TLegendFlags&) { EXPECT_TRUE(p.MineName.Print); }},
        {"empty number line",
         [&](QStringList l) {
             // The read stops at the first field, before the title, which keeps its old line.
             l[3] = QString();
             return l;
         },
         false,
         [](const TPasport& p, const TLegendFlags&) {
             EXPECT_EQ(p.MineName.Lines, QStringList{QStringLiteral("old")});
         }},
        {"number line that is not a number",
         [&](QStringList l) {
             l[titleCount] = QStringLiteral("два");
             return l;
         },
         false, nullptr},
        {"early end in the stamp keeps what was read", [&](QStringList l) { return l.mid(0, l.size() - 3); },
         false,
         [](const TPasport& p, const TLegendFlags&) {
             // Cells read before the cut keep the file's values.
             EXPECT_EQ(p.Shapka.T1[43], QStringLiteral("t1-43"));
             EXPECT_EQ(p.Shapka.T3[0], QStringLiteral("a"));
             EXPECT_FALSE(p.Shapka.Print);
         }},
        {"empty file", [](QStringList) { return QStringList(); }, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPasport read;
        read.MineName.Lines = {QStringLiteral("old")};
        TLegendFlags legend = Flags({8});
        // edit receives its own copy of good, so the cases do not affect each other.
        EXPECT_EQ(ReadPasport(FileBytes(c.edit(good)), read, legend), c.ok);
        if (c.check)
            c.check(read, legend);
    }
}

TEST(Pasport, LastLineWithoutLineEndAndLfOnlyFilesRead)
{
    QByteArray bytes = TextFileBytes(PasportFileLines(FilledPasport(), Flags({2})));
    // Dropping the final CRLF must still let the last cell be read.
    bytes.chop(2);
    TPasport read;
    TLegendFlags legend{};
    EXPECT_TRUE(ReadPasport(bytes, read, legend));
    EXPECT_EQ(read.Shapka.T4[5], QStringLiteral("3"));
    // With LF-only endings, the # in T2's first cell still comes back as a CRLF.
    bytes.replace("\r\n", "\n");
    EXPECT_TRUE(ReadPasport(bytes, read, legend));
    EXPECT_EQ(read.Shapka.T2[0], QStringLiteral("Схема\r\nтрубопровода"));
}

TEST(Pasport, MissingFileIsAReadFailure)
{
    TPasport read;
    TLegendFlags legend{};
    EXPECT_FALSE(LoadPasportFile(QDir::temp().filePath(QStringLiteral("no-such-pasport.txt")), read, legend));
}

// A passport of the largest size read (a title of thousands of lines, the
// last one padded to the bound) is read; a byte more, or a sparse 100 MB
// file, is the read failure before a line is taken.
TEST(Pasport, FilesBeyondTheBoundAreRefusedUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    TPasport value;
    // 5000 title lines keep the file under the bound before padding.
    for (int i = 0; i < 5000; ++i)
        value.MineName.Lines << QStringLiteral("Строка заголовка %1").arg(i);
    TLegendFlags legend{};
    QByteArray bytes = TextFileBytes(PasportFileLines(value, legend));
    ASSERT_LT(bytes.size(), MaxPasportFileSize);
    // The last value's line takes the rest, so the file ends as written.
    bytes.insert(bytes.size() - 2, QByteArray(qsizetype(MaxPasportFileSize) - bytes.size(), 'x'));
    ASSERT_TRUE([&] {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }());
    TPasport read;
    TLegendFlags readLegend{};
    ASSERT_TRUE(LoadPasportFile(path, read, readLegend));
    EXPECT_EQ(read.MineName.Lines.size(), 5000);

    // resize extends the file with zero bytes, first to one byte past the bound and then to 100
    // MB.
    for (qint64 size : {MaxPasportFileSize + 1, qint64(100) * 1000 * 1000}) {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(size));
        }
        TPasport refused;
        EXPECT_FALSE(LoadPasportFile(path, refused, readLegend)) << size;
        EXPECT_TRUE(refused.MineName.Lines.isEmpty());
    }
}
