/*
 * Tests the system information engine in three parts. First, text building: fixed TSysFacts go
 * through BuildSysInfoText and its section helpers, so every expected line is exact. Second, the
 * Linux helpers that turn raw inputs into facts: architecture names, file systems, kernel release
 * strings, and meminfo- and cpuinfo-style text, plus one gathering run on the current machine.
 * Third, GetFileVersionText reads a four-part version from a named ELF section. That part is
 * checked on the test executable itself and on small ELF images built by MakeElf in 32- and
 * 64-bit, little- and big-endian layouts, along with damaged files.
 */
#include "app/dialogs/SysInfoEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

namespace {

// Fixed facts for the whole-text test. Large byte counts show comma grouping (25274494976 becomes
// 25,274,494,976), while 999 and 0 show none. Three disks cover a type that prints sizes, one that
// does not (the CD-ROM lists only its name line), and a remote one that does.
TSysFacts SampleFacts()
{
    TSysFacts f;
    f.OS = {QStringLiteral("Debian GNU/Linux 12 (bookworm)"), 6, 1, 0, QStringLiteral("18-amd64")};
    f.Computer.ProcessorArchitecture = ArchAmd64;
    f.Computer.ProcessorCount = 8;
    f.Computer.TotalPhys = 25274494976ull;
    f.Computer.AvailPhys = 999;
    f.Computer.TotalVirtual = 1000;
    f.Computer.AvailVirtual = 0;
    f.Computer.ComputerName = QStringLiteral("shaft-01");
    f.Computer.UserName = QStringLiteral("ivanov");
    f.Disks = {
        {QStringLiteral("/"), DriveFixed, 1234567, 12345, 1234},
        {QStringLiteral("/media/cdrom"), DriveCdRom, 5, 5, 5},
        {QStringLiteral("/mnt/share"), DriveRemote, 1000000, 0, 0},
    };
    return f;
}

} // namespace

TEST(SysInfoText, WholeTextWithFixedFacts)
{
    // A 64-character '=' line closes each section. It comes from BuildSysInfoText, not from the
    // Add...Info helpers, whose outputs below end without it.
    const QString sep(64, QLatin1Char('='));
    const QStringList expected = {
        "ОПЕРАЦИОННАЯ СИСТЕМА:",
        "Название ОС:\tDebian GNU/Linux 12 (bookworm)",
        "Версия ОС:\t6.1.0 (18-amd64)",
        sep,
        "КОМПЬЮТЕР:",
        "Архитектура процессора:\tAMD64",
        "Кол-во процессоров:\t8",
        "Оперативная память [б]: 25,274,494,976 (доступно 999)",
        "Виртуальная память [б]: 1,000 (доступно 0)",
        "Имя:\t\t\\\\shaft-01",
        "Пользователь:\tivanov",
        sep,
        "ДИСКОВЫЕ НОСИТЕЛИ:",
        "",
        "/\t - жеский диск",
        "Всего [б]:\t1,234,567",
        "Свободно [б]:\t12,345",
        "Доступно [б]:\t1,234",
        "",
        "/media/cdrom\t - CD-ROM",
        "",
        "/mnt/share\t - сетевой диск",
        "Всего [б]:\t1,000,000",
        "Свободно [б]:\t0",
        "Доступно [б]:\t0",
        sep,
    };
    EXPECT_EQ(BuildSysInfoText(SampleFacts()), expected);
}

// The second argument picks between appending to the list (false) and clearing it first (true).
// Empty OS facts print the unknown placeholder and version 0.0.0. A cleared computer section
// always has 7 lines: a header, architecture, processor count, the two memory lines, name and
// user.
TEST(SysInfoText, SectionsAppendOrClear)
{
    QStringList lines = {QStringLiteral("old")};
    AddOSInfo(lines, false, TOSFacts{});
    EXPECT_EQ(lines, (QStringList{"old", "ОПЕРАЦИОННАЯ СИСТЕМА:", "Название ОС:\t<неизвестно>",
                                  "Версия ОС:\t0.0.0"}));
    // With no disks, the disk section is only its header and a blank line.
    AddDiskInfo(lines, true, {});
    EXPECT_EQ(lines, (QStringList{"ДИСКОВЫЕ НОСИТЕЛИ:", ""}));
    AddComputerInfo(lines, true, TComputerFacts{});
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[1], QStringLiteral("Архитектура процессора:\t<неизвестно>"));
}

// The disk line sits at index 2, after the header and the blank line. Fixed, remote and RAM disks
// add three size lines (6 in all); the other types stop at 3.
TEST(SysInfoText, DriveTypesAndWhichShowSizes)
{
    const struct { int type; const char* text; bool sizes; } cases[] = {
        {DriveUnknown, "\t - тип неопределен", false}, {DriveNoRootDir, "\t - указан неверный путь", false},
        {DriveRemovable, "\t - съемный диск", false},  {DriveFixed, "\t - жеский диск", true},
        {DriveRemote, "\t - сетевой диск", true},      {DriveCdRom, "\t - CD-ROM", false},
        {DriveRamDisk, "\t - RAM-диск", true},
    };
    for (const auto& c : cases) {
        QStringList lines;
        AddDiskInfo(lines, true, {{QStringLiteral("/x"), c.type, 1, 2, 3}});
        EXPECT_EQ(lines.value(2), QStringLiteral("/x") + QString::fromUtf8(c.text)) << c.type;
        EXPECT_EQ(lines.size(), c.sizes ? 6 : 3) << c.type;
    }
}

// Intel levels 3 and 4 name the 80386 and 80486. At level 6 the revision splits into model and
// stepping: 0xA701 has high byte 0xA7 = 167 as the model and low byte 1 as the stepping. AMD64
// ignores level and revision. Unknown gives the placeholder, while ARM64 and Other give an empty
// text.
TEST(SysInfoText, ProcessorArchitectures)
{
    const struct { int code; int level; std::uint16_t revision; const char* text; } cases[] = {
        {ArchIntel, 3, 0, "Intel 80386"},
        {ArchIntel, 4, 0, "Intel 80486"},
        {ArchIntel, 6, 0xA701, "Intel Level 6 Model 167 Stepping 1"},
        {ArchMips, 0, 0, "MIPS"},
        {ArchAlpha, 0, 0, "ALPHA"},
        {ArchPpc, 0, 0, "PPC"},
        {ArchIa64, 0, 0, "Intel64"},
        {ArchAmd64, 6, 0xA701, "AMD64"},
        {ArchIa32OnWin64, 0, 0, "Intel32 on Win64"},
        {ArchUnknown, 0, 0, "<неизвестно>"},
        {ArchArm64, 0, 0, ""},
        {ArchOther, 0, 0, ""},
    };
    for (const auto& c : cases) {
        TComputerFacts f;
        f.ProcessorArchitecture = c.code;
        f.ProcessorLevel = c.level;
        f.ProcessorRevision = c.revision;
        EXPECT_EQ(ProcessorArchitectureText(f), QString::fromUtf8(c.text)) << c.code;
    }
}

// FormatThousands groups by three with commas at any size, up to the uint64 maximum. Then, with a
// German default QLocale whose group separator is '.', the full text still uses commas. Neither
// the Qt default locale nor the C library locale is changed by building it.
TEST(SysInfoText, ThousandsSeparatorWithoutTouchingTheLocale)
{
    const struct { std::uint64_t v; const char* text; } cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {12345, "12,345"}, {123456, "123,456"},
        {1234567, "1,234,567"}, {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatThousands(c.v), QLatin1String(c.text));

    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The C library locale is captured before building the text so it can be compared after.
    const std::string cBefore = std::setlocale(LC_ALL, nullptr);
    const QStringList text = BuildSysInfoText(GatherSysFacts());
    EXPECT_TRUE(text.join('\n').contains(QLatin1Char(',')));   // memory is above 999 bytes
    EXPECT_EQ(QLocale().name(), QStringLiteral("de_DE"));
    EXPECT_EQ(QLocale().groupSeparator(), QStringLiteral("."));
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), cBefore);
    EXPECT_EQ(QLocale::c().groupSeparator(), QStringLiteral(","));
    // Restores the default locale so later tests see the one they started with.
    QLocale::setDefault(saved);
}

// The current architecture decides the code, and the build architecture matters only to tell an
// i386 build running on x86_64 apart (Ia32OnWin64). An unrecognised current name gives Unknown
// even with a known build name. riscv64 is recognised only as Other, and an empty name gives
// Unknown.
TEST(SysInfoLinux, ArchitectureCodes)
{
    const struct { const char* current; const char* build; int code; } cases[] = {
        {"x86_64", "x86_64", ArchAmd64}, {"x86_64", "i386", ArchIa32OnWin64}, {"i386", "i386", ArchIntel},
        {"ia64", "ia64", ArchIa64},      {"mips64", "mips64", ArchMips},       {"alpha", "alpha", ArchAlpha},
        {"power64", "power64", ArchPpc}, {"arm64", "arm64", ArchArm64},        {"arm", "arm", ArchArm},
        {"riscv64", "riscv64", ArchOther}, {"", "", ArchUnknown},             {"unknown", "x86_64", ArchUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchitectureCode(QLatin1String(c.current), QLatin1String(c.build)), c.code) << c.current;
}

// A path that does not exist is NoRootDir whatever its file system. An empty file system name is
// Unknown. udf counts as a CD-ROM even when not removable, and fuse.sshfs counts as remote like
// nfs4 and cifs.
TEST(SysInfoLinux, DriveTypesFromFileSystems)
{
    const struct { const char* fs; bool exists; bool removable; int type; } cases[] = {
        {"ext4", true, false, DriveFixed},     {"btrfs", true, false, DriveFixed},
        {"overlay", true, false, DriveFixed},  {"vfat", true, true, DriveRemovable},
        {"nfs4", true, false, DriveRemote},    {"cifs", true, false, DriveRemote},
        {"fuse.sshfs", true, false, DriveRemote}, {"iso9660", true, true, DriveCdRom},
        {"udf", true, false, DriveCdRom},      {"tmpfs", true, false, DriveRamDisk},
        {"ramfs", true, false, DriveRamDisk},  {"ext4", false, false, DriveNoRootDir},
        {"", true, false, DriveUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriveTypeFor(c.fs, c.exists, c.removable), c.type) << c.fs;
}

// The kernel release gives major.minor.build, and the text after the first '-' becomes the
// service-pack text. A missing build part reads as 0, a trailing '+' is dropped, and a major
// number too large for int saturates to 2147483647.
TEST(SysInfoLinux, OSFactsFromKernelRelease)
{
    const struct { const char* kernel; int major, minor, build; const char* rest; } cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0, "18-amd64"},
        {"6.18.44-fc-v2633", 6, 18, 44, "fc-v2633"},
        {"5.10", 5, 10, 0, ""},
        {"4.19.0+", 4, 19, 0, ""},
        {"", 0, 0, 0, ""},
        {"99999999999.1.2", 2147483647, 1, 2, ""},
    };
    for (const auto& c : cases) {
        const TOSFacts f = OSFactsFrom(QStringLiteral("Linux"), QStringLiteral("debian"), QLatin1String(c.kernel));
        EXPECT_EQ(f.Major, c.major) << c.kernel;
        EXPECT_EQ(f.Minor, c.minor) << c.kernel;
        EXPECT_EQ(f.Build, c.build) << c.kernel;
        EXPECT_EQ(f.ServicePack, QLatin1String(c.rest)) << c.kernel;
    }
    // With these two leading arguments the resulting Name stays empty.
    EXPECT_TRUE(OSFactsFrom(QStringLiteral("Linux 6"), QStringLiteral("unknown"), "6.1").Name.isEmpty());
}

TEST(SysInfoLinux, MemInfoAndCpuInfo)
{
    // Values in kB are multiplied by 1024. The virtual total adds swap: (1000 + 2000) kB = 3072000
    // bytes. The virtual available adds MemAvailable and SwapFree: (400 + 1500) kB = 1945600
    // bytes.
    TMemInfo m = ParseMemInfo("MemTotal:       1000 kB\nMemFree:  100 kB\nMemAvailable:   400 kB\n"
                              "SwapTotal:  2000 kB\nSwapFree: 1500 kB\n");
    EXPECT_EQ(m.TotalPhys, 1024000u);
    EXPECT_EQ(m.AvailPhys, 409600u);
    EXPECT_EQ(m.TotalVirtual, 3072000u);
    EXPECT_EQ(m.AvailVirtual, 1945600u);
    // Old kernels have no MemAvailable; absurd values saturate instead of wrapping.
    m = ParseMemInfo("MemTotal: 99999999999999999999999 kB\nMemFree: 100 kB\nSwapTotal: 5 kB\ngarbage\n");
    EXPECT_EQ(m.TotalPhys, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(m.TotalVirtual, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(m.AvailPhys, 102400u);
    EXPECT_EQ(ParseMemInfo("").TotalPhys, 0u);

    int level = 0;
    std::uint16_t revision = 0;
    // Only the first processor block counts: family 6 becomes the level, and revision = model << 8
    // | stepping = 167 << 8 | 1 = 0xA701. The second block's 15, 2 and 9 are ignored.
    ParseCpuInfo("processor\t: 0\ncpu family\t: 6\nmodel\t\t: 167\nmodel name\t: Xeon 5\nstepping\t: 1\n\n"
                 "processor\t: 1\ncpu family\t: 15\nmodel\t\t: 2\nstepping\t: 9\n",
                 level, revision);
    EXPECT_EQ(level, 6);
    EXPECT_EQ(revision, 0xA701);
    // Empty text resets both outputs to 0 instead of keeping the previous values.
    ParseCpuInfo("", level, revision);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(revision, 0);
}

// Bounds only, since the real values vary. The virtual total includes swap, so it is never below
// physical memory, and the root file system must be among the disks.
TEST(SysInfoLinux, FactsOfThisMachine)
{
    const TSysFacts f = GatherSysFacts();
    EXPECT_GE(f.Computer.ProcessorCount, 1);
    EXPECT_GT(f.Computer.TotalPhys, 0u);
    EXPECT_LE(f.Computer.AvailPhys, f.Computer.TotalPhys);
    EXPECT_GE(f.Computer.TotalVirtual, f.Computer.TotalPhys);
    EXPECT_EQ(f.Computer.ComputerName, QSysInfo::machineHostName());
    EXPECT_FALSE(f.Computer.UserName.isEmpty());
    bool haveRoot = false;
    for (const TDiskFacts& d : f.Disks)
        if (d.Root == QLatin1String("/")) {
            haveRoot = true;
            EXPECT_GT(d.TotalBytes, 0u);
            EXPECT_LE(d.AvailableBytes, d.TotalBytes);
        }
    EXPECT_TRUE(haveRoot);
}

// ---------------------------------------------------------------- file version

namespace {

QString BuildVersionText()
{
    QStringList parts = QStringLiteral(TNV_PROJECT_VERSION).split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

// A minimal ELF file: null section, section names, and a version section.
QByteArray MakeElf(bool wide, bool bigEndian, const char* sectionName, quint16 v[4])
{
    // Writes value into bytes consecutive bytes at offset at, in the image's byte order, growing
    // the array with zeros when needed. For example, 0x0102 in 2 bytes is 02 01 little-endian and
    // 01 02 big-endian.
    auto put = [&](QByteArray& b, qsizetype at, quint64 value, int bytes) {
        if (b.size() < at + bytes)
            b.resize(at + bytes, '\0');
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
            b[at + i] = static_cast<char>((value >> shift) & 0xFF);
        }
    };
    // Standard ELF sizes: the header is 64 or 52 bytes, a section header is 64 or 40 bytes, and
    // offsets and sizes take 8 or 4 bytes for the 64- and 32-bit classes.
    const int hdr = wide ? 64 : 52, shent = wide ? 64 : 40, addr = wide ? 8 : 4;
    // The string table starts with a NUL (name index 0 is empty), has ".shstrtab" at index 1, and
    // the section's name at index 11 = 1 + 9 + 1.
    QByteArray names = QByteArray("\0.shstrtab\0", 11) + sectionName + QByteArray(1, '\0');
    // The section body is an 8-byte tag followed by four 16-bit version parts in the image's byte
    // order, 16 bytes in all.
    QByteArray note("TNVVER1\0", 8);
    for (int i = 0; i < 4; ++i)
        put(note, 8 + 2 * i, v[i], 2);
    QByteArray f(hdr, '\0');
    // The ELF identification: magic, class (1 for 32-bit, 2 for 64-bit) and data encoding (1 for
    // little-endian, 2 for big-endian).
    f[0] = 0x7f; f[1] = 'E'; f[2] = 'L'; f[3] = 'F';
    f[4] = wide ? 2 : 1;
    f[5] = bigEndian ? 2 : 1;
    const qsizetype namesAt = f.size();
    f += names;
    const qsizetype noteAt = f.size();
    f += note;
    // The layout is header, names, section body, then the section table at the end.
    const qsizetype shoff = f.size();
    // The ELF header fields at their standard places: e_shoff, e_shentsize, e_shnum = 3 and
    // e_shstrndx = 1 (the string table section).
    put(f, wide ? 40 : 32, shoff, addr);
    put(f, wide ? 58 : 46, shent, 2);
    put(f, wide ? 60 : 48, 3, 2);
    put(f, wide ? 62 : 50, 1, 2);
    // Room for three section headers. Entry 0 stays all zero as the null section.
    f.resize(shoff + 3 * shent, '\0');
    // Fills one section header: name index, type, file offset and size, at the field positions of
    // the chosen class.
    auto section = [&](int i, quint64 name, quint64 type, quint64 offset, quint64 size) {
        const qsizetype at = shoff + i * shent;
        put(f, at, name, 4);
        put(f, at + 4, type, 4);
        put(f, at + (wide ? 24 : 16), offset, addr);
        put(f, at + (wide ? 32 : 20), size, addr);
    };
    // Section 1 is the string table (type 3), named by index 1. Section 2 holds the version body
    // (type 1), named by index 11.
    section(1, 1, 3, namesAt, names.size());
    section(2, 11, 1, noteAt, note.size());
    return f;
}

// Every call rewrites the same "probe" file, truncating it, so each image is read alone.
QString VersionOfBytes(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("probe"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    return GetFileVersionText(path);
}

} // namespace

// The test binary itself carries the build version. A byte copy keeps it. Renaming the section to
// a same-length name keeps every offset valid but makes the version unreadable.
TEST(FileVersion, OwnExecutableCarriesTheBuildVersion)
{
    const QString self = QCoreApplication::applicationFilePath();
    EXPECT_EQ(GetFileVersionText(self), BuildVersionText());

    // A copy keeps it; renaming the section takes it away.
    QFile in(self);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    QTemporaryDir dir;
    EXPECT_EQ(VersionOfBytes(dir, bytes), BuildVersionText());
    bytes.replace(".tnv_version", ".xyz_version");
    EXPECT_EQ(VersionOfBytes(dir, bytes), QStringLiteral("<недоступно>"));
}

// All four layouts must decode {2, 65535, 0, 301}, covering the 16-bit maximum and a zero part.
// Each damaged variant of the 64-bit little-endian image yields the placeholder instead of a
// version.
TEST(FileVersion, EveryElfLayoutAndDamagedFiles)
{
    QTemporaryDir dir;
    quint16 v[4] = {2, 65535, 0, 301};
    for (bool wide : {false, true})
        for (bool big : {false, true})
            EXPECT_EQ(VersionOfBytes(dir, MakeElf(wide, big, ".tnv_version", v)), QStringLiteral("2.65535.0.301"))
                << wide << big;

    const QString na = QStringLiteral("<недоступно>");
    const QByteArray good = MakeElf(true, false, ".tnv_version", v);
    EXPECT_EQ(VersionOfBytes(dir, MakeElf(true, false, ".other", v)), na);
    EXPECT_EQ(VersionOfBytes(dir, QByteArray("plain text, no version\n")), na);
    EXPECT_EQ(VersionOfBytes(dir, QByteArray()), na);
    // Dropping the last byte cuts the last section header short.
    EXPECT_EQ(VersionOfBytes(dir, good.left(good.size() - 1)), na);     // section table cut short
    QByteArray badStrIndex = good;
    // Byte 62 is e_shstrndx in a 64-bit header. 9 points past the three sections.
    badStrIndex[62] = 9;                                                  // names section out of range
    EXPECT_EQ(VersionOfBytes(dir, badStrIndex), na);
    QByteArray hugeOffset = good;
    // Bytes 40 to 47 are e_shoff. All 0xFF puts the section table far beyond the file.
    for (int i = 40; i < 48; ++i)
        hugeOffset[i] = char(0xFF);                                       // section table far past the end
    EXPECT_EQ(VersionOfBytes(dir, hugeOffset), na);
    QByteArray badMagic = good;
    // The 64-byte header plus 11 bytes of fixed names and 13 bytes of ".tnv_version" with its NUL
    // puts byte 88 at the start of the section body's tag.
    badMagic[64 + 11 + 13] = 'X';                                         // inside the note's magic
    EXPECT_EQ(VersionOfBytes(dir, badMagic), na);
    // A path that does not exist and a directory both give the placeholder.
    EXPECT_EQ(GetFileVersionText(dir.filePath(QStringLiteral("missing"))), na);
    EXPECT_EQ(GetFileVersionText(dir.path()), na);
}
