// Why a file could not be written, said in Russian for the common causes,
// through the program's own writers on folders that really refuse them.
#include "model/base/FileErrors.h"
#include "model/base/WholeFile.h"
#include "model/catalogues/PumpStore.h"
#include "model/mine/ReducerChar.h"
#include "model/printing/PdfOutput.h"
#include "model/printing/PreviewDocument.h"
#include "model/schema/SchemaImageExport.h"
#include "model/settings/Colors2D.h"

#include "tests/support/FaultyFolder.h"
#include "tests/support/SampleMine.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileReasons, CommonCausesInRussianOthersAsTheSystemSaysThem)
{
    const struct {
        int cause;
        const char* text;
    } cases[] = {
        {EACCES, "Отказано в доступе"},
        {EROFS, "Файловая система доступна только для чтения"},
        {ENOSPC, "Нет места на диске"},
        {ENOENT, "Нет такого файла или каталога"},
        {EFBIG, "Файл слишком велик"},
        {EISDIR, "Это каталог"},
        {EMFILE, "Слишком много открытых файлов"},
        {EIO, "Ошибка ввода-вывода"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemErrorText(c.cause), QString::fromUtf8(c.text)) << c.cause;
    EXPECT_EQ(SystemErrorText(EXDEV), qt_error_string(EXDEV));
    EXPECT_FALSE(SystemErrorText(EXDEV).isEmpty());
}

// The cause is the errno the failing call left when the device agrees with
// it or says nothing (a write cut short by a full disk); else the cause
// whose system text the device reports.
TEST(FileReasons, TheCauseComesFromTheCallOrFromTheDevicesText)
{
    // QTemporaryDir removes itself and its contents at the end of the scope. The subfolder "нет"
    // is never created, so opening a file inside it for reading fails with ENOENT.
    QTemporaryDir dir;
    QFile missing(dir.filePath(QStringLiteral("нет/файл")));
    ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
    // The second argument is the errno the caller saved. ENOENT agrees with the device and is
    // kept. With 0 the cause is recovered from the device's error text. EINTR contradicts that
    // text, so the text wins.
    EXPECT_EQ(FileErrorCause(missing, ENOENT), ENOENT);
    EXPECT_EQ(FileErrorCause(missing, 0), ENOENT) << "from the device's text";
    EXPECT_EQ(FileErrorCause(missing, EINTR), ENOENT) << "a later errno does not agree";
    // FileErrorReason turns the cause it derives into the Russian text from the table of the first
    // test.
    EXPECT_EQ(FileErrorReason(missing, 0), QStringLiteral("Нет такого файла или каталога"));

    // quiet has never been opened, so the device has no error text to offer. The cause can then
    // only be the errno passed in, and 0 stays 0.
    QFile quiet(dir.filePath(QStringLiteral("f")));
    EXPECT_EQ(FileErrorCause(quiet, ENOSPC), ENOSPC);
    EXPECT_EQ(FileErrorCause(quiet, 0), 0);

    // A plain file is made so that a path can run through it as if it were a folder.
    const QString plain = dir.filePath(QStringLiteral("plain"));
    SaveWholeFile(plain, "x");
    // CreateFailureCause inspects the path itself. A missing parent gives ENOENT, a regular file
    // used as a parent gives ENOTDIR, and an existing folder's own path gives EISDIR.
    EXPECT_EQ(CreateFailureCause(dir.filePath(QStringLiteral("нет/a")), 0), ENOENT);
    EXPECT_EQ(CreateFailureCause(plain + QStringLiteral("/a"), 0), ENOTDIR);
    EXPECT_EQ(CreateFailureCause(dir.path(), 0), EISDIR);
    // The path is a writable file in an existing folder, so nothing there explains the failure and
    // the passed EMFILE is kept.
    EXPECT_EQ(CreateFailureCause(plain, EMFILE), EMFILE) << "nothing wrong there";
}

namespace {

// The message of the writer's failure E, empty when it wrote.
template<class E, class TWrite> QString FailureOf(TWrite write)
{
    // Only exceptions of type E are caught; any other type escapes and fails the test. The
    // requires-expression picks Text() where E has it and Message() otherwise, so error types with
    // either accessor share this one helper.
    try {
        write();
    } catch (const E& e) {
        if constexpr (requires { e.Text(); })
            return e.Text();
        else
            return e.Message();
    }
    // An empty result stands for a write that threw nothing.
    return {};
}

// Each writer on a file in the folder.
QString PumpSave(const QString& folder)
{
    // Each helper builds its object on the spot and saves it under a fixed name in the given
    // folder. The test rebuilds that same full path from the case's file field to fill %1.
    return FailureOf<EPumpError>([&] {
        TPumpStore(QStringLiteral("ЦНС 300-120")).SaveToFile(folder + QStringLiteral("/ЦНС 300-120.pmp"));
    });
}

// The reducer and colour-profile writers both fail with EFileStreamError, which is why their
// expected messages share the "create" and "write" wording in the table.
QString ReducerSave(const QString& folder)
{
    return FailureOf<EFileStreamError>([&] {
        TReducerCharacter character;
        character.SetModel(QStringLiteral("КР-9"));
        character.SaveToFile(folder + QStringLiteral("/КР-9.rdc"));
    });
}

QString ProfileSave(const QString& folder)
{
    return FailureOf<EFileStreamError>(
        [&] { TColors2D().SaveToFile(folder + QStringLiteral("/профиль.cl")); });
}

QString ImageExport(const QString& folder)
{
    // FillSampleMine fills the document first so that the export has content to write.
    return FailureOf<EImageExportError>([&] {
        TDocumentState doc;
        FillSampleMine(doc, 3);
        ExportDocumentImage(doc, 1.0, folder + QStringLiteral("/схема.bmp"));
    });
}

QString PdfSave(const QString& folder)
{
    // painter.begin fails when the folder refuses the file, and drawing is then skipped. The
    // outcome of painter.end is handed to Commit rather than checked here, so any failure surfaces
    // from TPdfFile as EPrintError.
    return FailureOf<EPrintError>([&] {
        TPdfFile file(folder + QStringLiteral("/отчёт.pdf"), 300);
        QPainter painter;
        if (painter.begin(&file.Writer()))
            painter.fillRect(0, 0, 100, 100, Qt::black);
        file.Commit(painter.end());
    });
}

// More than 16 KiB that do not compress, in one piece or as a PDF's image.
QByteArray Noise(int size)
{
    // Xorshift steps with shifts 13, 17 and 5 give every byte the low 8 bits of the state. The
    // fixed seed makes each run write the same bytes, and the noise keeps a compressing writer
    // from shrinking the data below a partly full disk's limit.
    QByteArray b(size, '\0');
    quint32 x = 2463534242u;
    for (char& c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return b;
}

QString LargeSave(const QString& folder)
{
    // 1 << 18 is 262144 bytes, well above the 16 KiB the PartFull fault is meant to outrun.
    return FailureOf<EFileStreamError>(
        [&] { SaveWholeFile(folder + QStringLiteral("/большой.bin"), Noise(1 << 18)); });
}

QString LargePdfSave(const QString& folder)
{
    return FailureOf<EPrintError>([&] {
        TPdfFile file(folder + QStringLiteral("/отчёт.pdf"), 300);
        // 256 * 256 * 4 bytes is exactly one 256x256 RGB32 image at 4 bytes per pixel. QImage
        // wraps this buffer without copying it, so pixels must outlive image, which both locals do
        // until the lambda returns.
        const QByteArray pixels = Noise(256 * 256 * 4);
        const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), 256, 256,
                           QImage::Format_RGB32);
        QPainter painter;
        if (painter.begin(&file.Writer()))
            painter.drawImage(0, 0, image);
        file.Commit(painter.end());
    });
}

} // namespace

// Every writer reports the true cause where its message carries one: a
// missing folder, one without write permission, a read-only file system
// and a full disk; the messages that name no cause stay as they are.
TEST(FileReasons, TheWritersNameTheTrueCause)
{
    using TWriter = QString (*)(const QString&);
    // These four texts match the table of the first test. Each expected message is a writer's own
    // prefix followed by one of them.
    const QString missing = QStringLiteral("Нет такого файла или каталога");
    const QString denied = QStringLiteral("Отказано в доступе");
    const QString readOnly = QStringLiteral("Файловая система доступна только для чтения");
    const QString full = QStringLiteral("Нет места на диске");
    // The export message is taken as given. It may carry no %1, and the substitution below is then
    // skipped.
    const QString exportText = QString::fromUtf8(ExportWriteText);
    // what labels the trace, fault chooses how WithFaultyFolder breaks the folder, and expected
    // holds the whole message.
    const struct {
        const char* what;
        TFolderFault fault;
        TWriter writer;
        QString file;
        QString expected; // %1 the file's full name
    } cases[] = {
        {"pump, missing", TFolderFault::Missing, PumpSave, "ЦНС 300-120.pmp", "Ошибка при записи файла %1"},
        {"pump, no permission", TFolderFault::NoPermission, PumpSave, "ЦНС 300-120.pmp",
         "Ошибка при записи файла %1"},
        {"pump, full", TFolderFault::Full, PumpSave, "ЦНС 300-120.pmp", "Ошибка при записи файла %1"},
        {"reducer, missing", TFolderFault::Missing, ReducerSave, "КР-9.rdc",
         "Не удается создать файл \"%1\". " + missing},
        {"reducer, no permission", TFolderFault::NoPermission, ReducerSave, "КР-9.rdc",
         "Не удается создать файл \"%1\". " + denied},
        {"reducer, read-only", TFolderFault::ReadOnlyFileSystem, ReducerSave, "КР-9.rdc",
         "Не удается создать файл \"%1\". " + readOnly},
        {"reducer, full", TFolderFault::Full, ReducerSave, "КР-9.rdc",
         "Не удается записать файл \"%1\". " + full},
        {"profile, no permission", TFolderFault::NoPermission, ProfileSave, "профиль.cl",
         "Не удается создать файл \"%1\". " + denied},
        {"profile, full", TFolderFault::Full, ProfileSave, "профиль.cl",
         "Не удается записать файл \"%1\". " + full},
        {"image, no permission", TFolderFault::NoPermission, ImageExport, "схема.bmp", exportText},
        {"image, read-only", TFolderFault::ReadOnlyFileSystem, ImageExport, "схема.bmp", exportText},
        {"image, full", TFolderFault::Full, ImageExport, "схема.bmp", exportText},
        {"PDF, missing", TFolderFault::Missing, PdfSave, "отчёт.pdf",
         "Ошибка при записи данных в файл %1\r\n" + missing},
        {"PDF, no permission", TFolderFault::NoPermission, PdfSave, "отчёт.pdf",
         "Ошибка при записи данных в файл %1\r\n" + denied},
        {"PDF, read-only", TFolderFault::ReadOnlyFileSystem, PdfSave, "отчёт.pdf",
         "Ошибка при записи данных в файл %1\r\n" + readOnly},
        {"PDF, full", TFolderFault::Full, PdfSave, "отчёт.pdf",
         "Ошибка при записи данных в файл %1\r\n" + full},
        // A write cut short part way sets no error of the device's own.
        {"whole file, full part way", TFolderFault::PartFull, LargeSave, "большой.bin",
         "Не удается записать файл \"%1\". " + full},
        {"PDF, full part way", TFolderFault::PartFull, LargePdfSave, "отчёт.pdf",
         "Ошибка при записи данных в файл %1\r\n" + full},
    };
    // run counts only the cases that were not skipped, which the final check needs to be at least
    // 6.
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh temporary directory and subfolder, so one case's fault cannot
        // leak into the next.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("база"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + u'/' + c.file;
        // An old file is placed first, except for the disk-full faults. The permission and
        // read-only cases then check that a failed save left it untouched.
        if (c.fault != TFolderFault::Full && c.fault != TFolderFault::PartFull)
            SaveWholeFile(file, "old");
        // WithFaultyFolder breaks the folder around the writer call. It returns the writer's
        // message in Text, or in Skipped a reason why the fault could not be set up here.
        const TFaultResult r = WithFaultyFolder(c.fault, folder, [&] { return c.writer(folder); });
        if (!r.Skipped.isEmpty()) {
            // Skipped cases are printed in gtest's style but not counted.
            std::printf("[ SKIPPED  ] %s: %s\n", c.what, qPrintable(r.Skipped));
            continue;
        }
        ++run;
        // FullFileName(file) fills %1, so the writer must report the file by that full name.
        const QString expected =
            c.expected.contains(QStringLiteral("%1")) ? c.expected.arg(FullFileName(file)) : c.expected;
        // Both sides are compared as std::string so that a mismatch prints as readable text.
        EXPECT_EQ(r.Text.toStdString(), expected.toStdString());
        // Only these two faults had an old file placed beforehand, and a refused save must leave
        // its content as it was.
        if (c.fault == TFolderFault::NoPermission || c.fault == TFolderFault::ReadOnlyFileSystem) {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), "old") << "the old file stays";
        }
        // The owner's read, write and search rights are restored so QTemporaryDir can remove the
        // folder even after a permission fault.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Without namespaces (a locked-down runner) the missing folder and the
    // permissions still show the road.
    EXPECT_GE(run, 6);
}
