// The command-line tool: counts, conversion, dump and its failures.
#include "model/canvas/Metafile.h"
#include "tests/model/support/ModelFileSupport.h"

#include "model/checks/CheckCommands.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "tests/support/FakeMessageService.h"

#include <QDir>
#include <QImageReader>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Result of one tool run. The code stays -1 when the process did not finish in time or did not
// exit normally, so any test expecting exit code 0, 1 or 2 fails instead of passing.
struct TRun {
    int code = -1;
    QString out;
    QString err;
};

// Starts the program named by TNV_TNVTOOL with args and waits up to 60 seconds (waitForFinished
// counts milliseconds). It then takes the exit code and both output streams, decoded as UTF-8.
TRun Tool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(TNV_TNVTOOL), args);
    TRun r;
    // On a timeout the result is returned untouched: code -1 and empty out and err.
    if (!p.waitForFinished(60000))
        return r;
    // After a crash the exit code means nothing, so -1 is kept in its place.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

TEST(Tnvtool, InfoConvertAndDump)
{
    // QTemporaryDir deletes itself and everything in it when the test ends, so each test starts
    // from an empty directory.
    QTemporaryDir dir;
    const QString v12 = dir.filePath(QStringLiteral("v12.tnv"));
    // The file is written at version 12, which info reports below as format 1.12.
    ASSERT_TRUE(WriteWholeFile(v12, OracleWriteTnv(MakeRichOracleMine(), 12)));

    // info prints one "name count" line per kind of item. stderr is attached to the failure
    // message so a failing run shows the tool's own error.
    TRun r = Tool({QStringLiteral("info"), v12});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Version 12 has no plan positions, text blocks or fire engines.
    EXPECT_EQ(r.out, QStringLiteral("format 1.12\nseams 2\nplan positions 0\nnodes 5\nworkings 4\n"
                                    "pipes 14\ndevices 17\ntext blocks 0\n"));

    const QString out = dir.filePath(QStringLiteral("out.tnv"));
    // Arguments are input, output and the target format in its dotted form.
    r = Tool({QStringLiteral("convert"), v12, out, QStringLiteral("1.16")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Only the format line is checked here; the contents are compared through dump below.
    EXPECT_TRUE(Tool({QStringLiteral("info"), out}).out.startsWith(QStringLiteral("format 1.16\n")));

    // The converted file holds what the old one held.
    const QString before = Tool({QStringLiteral("dump"), v12}).out;
    const QString after = Tool({QStringLiteral("dump"), out}).out;
    EXPECT_TRUE(before.startsWith(QStringLiteral("format 1.12\n")));
    // section from index 1 drops the first line, which holds the format. Everything after it must
    // then match byte for byte.
    EXPECT_EQ(before.section(QLatin1Char('\n'), 1), after.section(QLatin1Char('\n'), 1));
    // The position 0.1 is printed with 17 significant digits, so the dump shows the exact double.
    // The Cyrillic model name checks that text leaves the tool as UTF-8.
    EXPECT_TRUE(before.contains(QStringLiteral(
        "\nworking[0].pipe[0].device[0] kind=1 number=201 position=0.10000000000000001 "
        "model=\"ЦНС 300-120\" ppz=\"\"")))
        << before.toStdString();

    // The sibling-file commands go through the same reader and writer.
    const QString mdf = dir.filePath(QStringLiteral("mine.mdf"));
    const QString back = dir.filePath(QStringLiteral("back.tnv"));
    // The round trip goes out to the sibling format and back into a new file.
    EXPECT_EQ(Tool({QStringLiteral("export-mdf"), v12, mdf}).code, 0);
    EXPECT_EQ(Tool({QStringLiteral("import-mdf"), mdf, back}).code, 0);
    r = Tool({QStringLiteral("info"), back});
    // The imported file comes out at format 1.17 even though its source was 1.12.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("format 1.17\n"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\nworkings 4\n"))) << r.out.toStdString();
}

TEST(Tnvtool, FailuresPrintTheProgramsMessage)
{
    QTemporaryDir dir;
    const QByteArray file = OracleWriteTnv(MakeRichOracleMine(), 17);
    const QString cut = dir.filePath(QStringLiteral("cut.tnv"));
    // Cutting the last 9 bytes makes reading run out of data rather than fail on the header.
    ASSERT_TRUE(WriteWholeFile(cut, file.left(file.size() - 9)));
    QByteArray odd = file;
    // Flipping the low bit of the first byte is enough for the reader to reject the file as an
    // unknown format.
    odd[0] = char(odd[0] ^ 1);
    const QString unknown = dir.filePath(QStringLiteral("odd.tnv"));
    ASSERT_TRUE(WriteWholeFile(unknown, odd));

    struct Case {
        QStringList args;
        int code;
        QString err;
    };
    const QString good = dir.filePath(QStringLiteral("good.tnv"));
    ASSERT_TRUE(WriteWholeFile(good, file));
    // Exit code 1 marks a file error, and the program's message goes to stderr naming the file
    // without its directory. Exit code 2 marks a usage error: no arguments, a missing path, or the
    // target 1.15. The output directory "no" does not exist, so the convert case fails on creating
    // the file.
    for (const Case& c : {
             Case{{QStringLiteral("info"), cut}, 1,
                  QStringLiteral("Ошибка при чтении данных из файла cut.tnv\n")},
             Case{{QStringLiteral("dump"), unknown}, 1,
                  QStringLiteral("Файл odd.tnv имеет неизвестный программе формат или поврежден\n")},
             Case{{QStringLiteral("info"), dir.filePath(QStringLiteral("none.tnv"))}, 1,
                  QStringLiteral("Ошибка при открытии файла none.tnv\n")},
             Case{{QStringLiteral("convert"), good, dir.filePath(QStringLiteral("no/x.tnv")),
                   QStringLiteral("1.17")},
                  1, QStringLiteral("Ошибка при создании файла x.tnv\n")},
             Case{{}, 2, QString()},
             Case{{QStringLiteral("info")}, 2, QString()},
             Case{{QStringLiteral("convert"), good, good, QStringLiteral("1.15")}, 2, QString()},
         }) {
        const TRun r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        // Usage cases carry an empty message, so their stderr is not compared.
        if (!c.err.isEmpty()) {
            EXPECT_EQ(r.err, c.err);
        }
        // Every failing run, usage errors included, must leave stdout empty.
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// The check commands print the message list exactly as the document shows it.
TEST(Tnvtool, CheckAndFreeNumbersPrintTheMessageLines)
{
    QTemporaryDir dir;
    const QString rich = dir.filePath(QStringLiteral("rich.tnv"));
    ASSERT_TRUE(WriteWholeFile(rich, OracleWriteTnv(MakeRichOracleMine(), 17)));
    TDocumentState doc;
    TFakeMessageService messages;
    // The same file is also loaded in-process, so the expected lines come straight from the check
    // functions themselves.
    ASSERT_EQ(LoadFromFile(doc, rich, messages, TSchemaScale{}), TLoadResult::Loaded);

    for (const bool freeNumbers : {false, true}) {
        const QStringList expected = freeNumbers
            ? RunFreeNumbersCommand(doc.Mine())
            : RunCheckCommand(doc.Mine(), doc.UseProjectedPipes() != 0);
        // A non-empty list ensures the rich mine actually yields messages, so the comparison tests
        // real content.
        ASSERT_FALSE(expected.isEmpty());
        const TRun r = Tool({freeNumbers ? QStringLiteral("free") : QStringLiteral("check"), rich});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        // Each message is one line, and the last line also ends with a newline.
        EXPECT_EQ(r.out, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    // An empty mine has no topology: the one error, and still exit 0.
    TDocumentState empty;
    const QString blank = dir.filePath(QStringLiteral("blank.tnv"));
    // A default TDocumentState saves as a file with an empty mine.
    ASSERT_TRUE(SaveToFile(empty, blank, messages));
    const TRun r = Tool({QStringLiteral("check"), blank});
    // Findings are not failures, so the exit code stays 0 even with an error message.
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Топология шахты определена не полностью")))
        << r.out.toStdString();

    const TRun missing = Tool({QStringLiteral("check"), dir.filePath(QStringLiteral("none.tnv"))});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, QStringLiteral("Ошибка при открытии файла none.tnv\n"));
}

TEST(Tnvtool, ExportImageByExtension)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("mine.tnv"));
    ASSERT_TRUE(WriteWholeFile(in, OracleWriteTnv(MakeRichOracleMine(), 17)));
    QSize full;
    // The format is chosen by the extension, without regard to case. At the default zoom BMP and
    // JPEG must come out at the same pixel size.
    for (const char* name : {"a.bmp", "a.jpg", "A.BMP"}) {
        const QString out = dir.filePath(QString::fromUtf8(name));
        const TRun r = Tool({QStringLiteral("export-image"), in, out});
        EXPECT_EQ(r.code, 0) << name << r.err.toStdString();
        // QImageReader reads only the header. An invalid size means the file could not be read as
        // an image.
        const QSize s = QImageReader(out).size();
        EXPECT_TRUE(s.isValid()) << name;
        if (!full.isValid())
            full = s;
        EXPECT_EQ(s, full) << name;
    }
    // At half the zoom the schema's part halves; the margins stay.
    const QString half = dir.filePath(QStringLiteral("half.bmp"));
    // The fourth argument is the zoom factor.
    EXPECT_EQ(Tool({QStringLiteral("export-image"), in, half, QStringLiteral("0.5")}).code, 0);
    const QSize h = QImageReader(half).size();
    EXPECT_LT(h.width(), full.width());
    EXPECT_GT(h.width(), full.width() / 2);

    // A metafile of the same frame, readable by our own reader.
    const QString emf = dir.filePath(QStringLiteral("a.emf"));
    ASSERT_EQ(Tool({QStringLiteral("export-image"), in, emf}).code, 0);
    QFile f(emf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The metafile is parsed from its raw bytes, and its device size must equal the bitmap's pixel
    // size.
    const TMetafile picture(f.readAll());
    EXPECT_EQ(QSize(picture.DeviceSize().cx, picture.DeviceSize().cy), full);

    // The png extension is refused as a usage error.
    EXPECT_EQ(Tool({QStringLiteral("export-image"), in, dir.filePath(QStringLiteral("a.png"))}).code,
              2);
    // A file that cannot be written: the export's message, the old file kept.
    const QString busy = dir.filePath(QStringLiteral("sub"));
    // mkpath creates a directory called x.bmp, so writing a file at that path must fail.
    ASSERT_TRUE(QDir().mkpath(busy + QStringLiteral("/x.bmp")));
    const TRun r = Tool({QStringLiteral("export-image"), in, busy + QStringLiteral("/x.bmp")});
    EXPECT_EQ(r.code, 1);
    // Only the start of the message is compared; what follows the first sentence is not pinned.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Ошибка при сохранении схемы в графический файл.")))
        << r.err.toStdString();
}

// The document report as a PDF file; a failure keeps the old file.
TEST(Tnvtool, ReportPrintsThePdf)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("north.tnv"));
    ASSERT_TRUE(WriteWholeFile(good, OracleWriteTnv(MakeRichOracleMine(), 17)));
    const QString pdf = dir.filePath(QStringLiteral("north.pdf"));
    TRun r = Tool({QStringLiteral("report"), good, pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QProcess text;
    // pdftotext writes the extracted text to stdout when given "-". The test needs it on PATH.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    QString out = QString::fromUtf8(text.readAllStandardOutput());
    // All whitespace is stripped because extraction breaks lines and spaces by layout. That is why
    // the expected phrases are written without spaces.
    out.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const char* s : {"Топологическаятаблицаузлов", "Топологическаятаблицаветвей", "Страница1",
                          "Тарнувель.Файл\"north.tnv\""})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s;

    const QString old = dir.filePath(QStringLiteral("old.pdf"));
    // The file holds known bytes. A failed report must leave them unchanged, and the check further
    // down confirms that.
    ASSERT_TRUE(WriteWholeFile(old, QByteArray("old")));
    r = Tool({QStringLiteral("report"), dir.filePath(QStringLiteral("none.tnv")), old});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("Ошибка при открытии файла none.tnv\n"));
    QFile kept(old);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
}

// The sample's report as the program prints it whatever the locale around:
// decimal commas, the working table on landscape pages.
TEST(Tnvtool, ReportOfTheSampleReadsAsTheProgramPrintsIt)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL=C asks for C locale number formatting, which uses a decimal point. The expectations
    // below still require commas.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TNV_TNVTOOL),
            {QStringLiteral("report"), QStringLiteral(TNV_SOURCE_DIR "/resources/samples/demo.tnv"), pdf});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // run reports no failure. A missing helper program yields an empty string, which then fails
    // the expectations.
    const auto run = [](const QString& program, const QStringList& args) {
        QProcess q;
        q.start(program, args);
        q.waitForFinished(60000);
        return QString::fromUtf8(q.readAllStandardOutput());
    };
    // -raw keeps the text in content-stream order, so a number stays together with its spaces.
    const QString raw = run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    // The main shaft, 506 m long, and the first node's coordinates.
    EXPECT_TRUE(raw.contains(QStringLiteral(" 506,0 "))) << raw.left(2000).toStdString();
    EXPECT_TRUE(raw.contains(QStringLiteral("12500,0")));
    // A digit, a point and a digit anywhere would mean a number printed with a decimal point.
    EXPECT_FALSE(raw.contains(QRegularExpression(QStringLiteral("\\d\\.\\d"))));
    // -f 1 -l 999 makes pdfinfo print the size of each page up to page 999, not only the first.
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                         QStringLiteral("-l"), QStringLiteral("999"), pdf});
    // 595 x 842 points is A4 upright and 842 x 595 is A4 on its side.
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << "the node table upright";
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts (A4)"))) << "the working table across";
}

TEST(Tnvtool, PrintSchemaToPdfSheets)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("mine.tnv"));
    ASSERT_TRUE(WriteWholeFile(in, OracleWriteTnv(MakeRichOracleMine(), 17)));
    // Returns pdfinfo's stdout, or an empty string if the program is missing.
    auto pdfInfo = [](const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // A4 portrait by default; A3 lies across.
    struct Case {
        QString format;
        const char* size;
    } cases[] = {
        {QString(), "595 x 842"}, {QStringLiteral("A4"), "595 x 842"}, {QStringLiteral("A3"), "1191 x 842"}};
    for (const Case& c : cases) {
        // The format is part of the file name, so each case writes its own file. The default case
        // writes sheets.pdf.
        const QString out = dir.filePath(QStringLiteral("sheets%1.pdf").arg(c.format));
        QStringList args{QStringLiteral("print-schema"), in, out};
        // With no format argument the tool uses its default, which must match the explicit A4
        // case.
        if (!c.format.isEmpty())
            args << c.format;
        const TRun r = Tool(args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QString info = pdfInfo(out);
        EXPECT_TRUE(info.contains(QString::fromLatin1(c.size))) << info.toStdString();
        // The schema title must appear in the document information that pdfinfo prints.
        EXPECT_TRUE(info.contains(QStringLiteral("Технологическая схема"))) << info.toStdString();
    }
    // B5 is not among the accepted sheet formats, so this is a usage error.
    EXPECT_EQ(Tool({QStringLiteral("print-schema"), in, dir.filePath(QStringLiteral("b.pdf")),
                    QStringLiteral("B5")})
                  .code,
              2);
    // A file that cannot be written: a message, and nothing left beside it.
    const QString busy = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(busy + QStringLiteral("/x.pdf")));
    const TRun r = Tool({QStringLiteral("print-schema"), in, busy + QStringLiteral("/x.pdf")});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());
    // Hidden files are counted too, so no temporary file may remain beside the blocked target
    // after a failed write. The x.pdf directory is not counted, since the filter lists files only.
    EXPECT_EQ(QDir(busy).entryList(QDir::Files | QDir::Hidden).size(), 0);
}
