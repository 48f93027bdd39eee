/*
 * Builds a plain-text system report with OS, computer and disk sections, each closed by a rule of
 * `=` characters, from plain fact structs. On Linux it gathers those facts from `QSysInfo`,
 * `/proc/cpuinfo`, `/proc/meminfo`, `sysconf`, `getpwuid_r`, `QStorageInfo` and
 * `/sys/class/block`, mapping them onto the architecture and drive-type codes that the text
 * functions expect. The parsers take text or strings as arguments, apart from the gathering, so
 * any input can be fed to them. It also finds a version note that this program places in a named
 * ELF section, and reads the same note back out of an executable file.
 */
#include "app/dialogs/SysInfoEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>

#include <array>
#include <limits>

#include <pwd.h>
#include <unistd.h>

// ---------------------------------------------------------------- text building

QString FormatThousands(std::uint64_t value)
{
    // By hand: the process locale and QLocale's default stay as the user set them.
    const QString digits = QString::number(value);
    QString out;
    // There is at most one comma per three digits.
    out.reserve(digits.size() + digits.size() / 3);
    // `lead` is the number of digits before the first comma. For 1234567 it is 1, so commas go
    // before indexes 1 and 4, giving "1,234,567". For 123456 it is 0, and the `i > 0` guard puts
    // the only comma before index 3, giving "123,456".
    const qsizetype lead = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - lead) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

QString ProcessorArchitectureText(const TComputerFacts& f)
{
    // Only Intel levels 3 and 4 get names. Codes with no case here, such as `ArchArm64`, `ArchArm`
    // or `ArchOther`, give an empty string.
    switch (f.ProcessorArchitecture) {
    case ArchIntel:
        if (f.ProcessorLevel == 3)
            return QStringLiteral("Intel 80386");
        if (f.ProcessorLevel == 4)
            return QStringLiteral("Intel 80486");
        // The revision holds the model in its high byte and the stepping in its low byte, as
        // `ParseCpuInfo` packs them. For example, level 6 with revision 0x9E0A gives "Intel Level
        // 6 Model 158 Stepping 10".
        return QStringLiteral("Intel Level %1 Model %2 Stepping %3")
            .arg(f.ProcessorLevel)
            .arg(f.ProcessorRevision >> 8)
            .arg(f.ProcessorRevision & 0xFF);
    case ArchMips: return QStringLiteral("MIPS");
    case ArchAlpha: return QStringLiteral("ALPHA");
    case ArchPpc: return QStringLiteral("PPC");
    case ArchIa64: return QStringLiteral("Intel64");
    case ArchAmd64: return QStringLiteral("AMD64");
    case ArchIa32OnWin64: return QStringLiteral("Intel32 on Win64");
    case ArchUnknown: return QStringLiteral("<неизвестно>");
    default: return QString();
    }
}

QString DriveTypeText(int driveType)
{
    // Each text starts with a tab because `AddDiskInfo` appends it to the root path. An unknown
    // code leaves that line as the bare root.
    switch (driveType) {
    case DriveUnknown: return QStringLiteral("\t - тип неопределен");
    case DriveNoRootDir: return QStringLiteral("\t - указан неверный путь");
    case DriveRemovable: return QStringLiteral("\t - съемный диск");
    case DriveFixed: return QStringLiteral("\t - жеский диск");
    case DriveRemote: return QStringLiteral("\t - сетевой диск");
    case DriveCdRom: return QStringLiteral("\t - CD-ROM");
    case DriveRamDisk: return QStringLiteral("\t - RAM-диск");
    default: return QString();
    }
}

// A rule of 64 '=' characters.
QString SectionSeparator() { return QString(64, QLatin1Char('=')); }

void AddOSInfo(QStringList& lines, bool clear, const TOSFacts& f)
{
    // With `clear` false, each `Add...Info` appends, which is how `BuildSysInfoText` stacks the
    // sections.
    if (clear)
        lines.clear();
    lines << QStringLiteral("ОПЕРАЦИОННАЯ СИСТЕМА:");
    lines << QStringLiteral("Название ОС:\t")
                 + (f.Name.isEmpty() ? QStringLiteral("<неизвестно>") : f.Name);
    // For example, with the kernel "6.1.0-18-amd64", `OSFactsFrom` gives "Версия ОС:\t6.1.0
    // (18-amd64)".
    QString version = QStringLiteral("Версия ОС:\t%1.%2.%3").arg(f.Major).arg(f.Minor).arg(f.Build);
    if (!f.ServicePack.isEmpty())
        version += QStringLiteral(" (") + f.ServicePack + QLatin1Char(')');
    lines << version;
}

void AddComputerInfo(QStringList& lines, bool clear, const TComputerFacts& f)
{
    if (clear)
        lines.clear();
    lines << QStringLiteral("КОМПЬЮТЕР:");
    lines << QStringLiteral("Архитектура процессора:\t") + ProcessorArchitectureText(f);
    lines << QStringLiteral("Кол-во процессоров:\t%1").arg(f.ProcessorCount);
    lines << QStringLiteral("Оперативная память [б]: %1 (доступно %2)")
                 .arg(FormatThousands(f.TotalPhys), FormatThousands(f.AvailPhys));
    lines << QStringLiteral("Виртуальная память [б]: %1 (доступно %2)")
                 .arg(FormatThousands(f.TotalVirtual), FormatThousands(f.AvailVirtual));
    // The literal holds two backslashes, which are put before the host name.
    lines << QStringLiteral("Имя:\t\t\\\\") + f.ComputerName;
    lines << QStringLiteral("Пользователь:\t") + f.UserName;
}

void AddDiskInfo(QStringList& lines, bool clear, const QVector<TDiskFacts>& disks)
{
    if (clear)
        lines.clear();
    // The heading carries its own line break: a heading line and an empty one.
    lines << QStringLiteral("ДИСКОВЫЕ НОСИТЕЛИ:") << QString();
    for (qsizetype i = 0; i < disks.size(); ++i) {
        const TDiskFacts& d = disks[i];
        // A blank line goes between disks but not before the first, because the heading already
        // adds one.
        if (i > 0)
            lines << QString();
        lines << d.Root + DriveTypeText(d.DriveType);
        // Only fixed, network and RAM disks get size lines; any other type shows just the root and
        // the type text.
        if (d.DriveType == DriveFixed || d.DriveType == DriveRemote || d.DriveType == DriveRamDisk) {
            lines << QStringLiteral("Всего [б]:\t") + FormatThousands(d.TotalBytes);
            lines << QStringLiteral("Свободно [б]:\t") + FormatThousands(d.FreeBytes);
            lines << QStringLiteral("Доступно [б]:\t") + FormatThousands(d.AvailableBytes);
        }
    }
}

QStringList BuildSysInfoText(const TSysFacts& facts)
{
    // Sections come in the order OS, computer, disks, each followed by a rule, so the list always
    // ends with a rule.
    QStringList lines;
    AddOSInfo(lines, false, facts.OS);
    lines << SectionSeparator();
    AddComputerInfo(lines, false, facts.Computer);
    lines << SectionSeparator();
    AddDiskInfo(lines, false, facts.Disks);
    lines << SectionSeparator();
    return lines;
}

// These overloads gather fresh facts on every call.
void AddOSInfo(QStringList& lines, bool clear) { AddOSInfo(lines, clear, GatherOSFacts()); }
void AddComputerInfo(QStringList& lines, bool clear) { AddComputerInfo(lines, clear, GatherComputerFacts()); }
void AddDiskInfo(QStringList& lines, bool clear) { AddDiskInfo(lines, clear, GatherDiskFacts()); }

// ---------------------------------------------------------------- Linux mapping

int ArchitectureCode(const QString& current, const QString& build)
{
    // The order matters: "arm64" must be tested before the "arm" prefix, and exact names before
    // prefixes. A 64-bit CPU running an i386 build maps to `ArchIa32OnWin64`. Any other name, for
    // example "aarch64", falls through to `ArchOther`.
    if (current.isEmpty() || current == QLatin1String("unknown"))
        return ArchUnknown;
    if (current == QLatin1String("x86_64"))
        return build == QLatin1String("i386") ? ArchIa32OnWin64 : ArchAmd64;
    if (current == QLatin1String("i386"))
        return ArchIntel;
    if (current == QLatin1String("ia64"))
        return ArchIa64;
    if (current.startsWith(QLatin1String("mips")))
        return ArchMips;
    if (current.startsWith(QLatin1String("alpha")))
        return ArchAlpha;
    if (current.startsWith(QLatin1String("power")) || current.startsWith(QLatin1String("ppc")))
        return ArchPpc;
    if (current == QLatin1String("arm64"))
        return ArchArm64;
    if (current.startsWith(QLatin1String("arm")))
        return ArchArm;
    return ArchOther;
}

int DriveTypeFor(const QByteArray& fs, bool rootExists, bool removable)
{
    // An empty file system type wins over every other test, even a missing root. After that, the
    // removable flag decides only among types that none of the lists matched.
    if (fs.isEmpty())
        return DriveUnknown;
    if (!rootExists)
        return DriveNoRootDir;
    if (fs == "iso9660" || fs == "udf")
        return DriveCdRom;
    // The names must match exactly, so other `fuse.` types fall through to removable or fixed.
    static const std::array<const char*, 18> network = {
        "nfs", "nfs4", "cifs", "smbfs", "smb3", "ncpfs", "afs", "coda", "ceph", "9p", "glusterfs",
        "lustre", "davfs", "fuse.sshfs", "fuse.glusterfs", "fuse.davfs2", "fuse.s3fs", "fuse.rclone"};
    for (const char* n : network)
        if (fs == n)
            return DriveRemote;
    if (fs == "tmpfs" || fs == "ramfs")
        return DriveRamDisk;
    if (removable)
        return DriveRemovable;
    return DriveFixed;
}

TOSFacts OSFactsFrom(const QString& pretty, const QString& productType, const QString& kernel)
{
    TOSFacts f;
    // `Name` stays empty when the product is "unknown", and `AddOSInfo` then shows "<неизвестно>".
    if (productType != QLatin1String("unknown"))
        f.Name = pretty;
    // "6.1.0-18-amd64": three numbers, the rest is the distribution's own release.
    qsizetype i = 0;
    int* parts[3] = {&f.Major, &f.Minor, &f.Build};
    for (int p = 0; p < 3; ++p) {
        // A dot is consumed only when a digit follows it. Otherwise parsing stops and the dot
        // stays in `rest`, so for "5.15" `Build` keeps its initial value.
        if (p > 0) {
            if (i < kernel.size() && kernel[i] == QLatin1Char('.') && i + 1 < kernel.size()
                && kernel[i + 1].isDigit())
                ++i;
            else
                break;
        }
        qint64 v = 0;
        bool any = false;
        while (i < kernel.size() && kernel[i] >= QLatin1Char('0') && kernel[i] <= QLatin1Char('9')) {
            const int d = kernel[i].unicode() - '0';
            // A part saturates at `INT_MAX`, so "99999999999" becomes 2147483647.
            v = v > (std::numeric_limits<int>::max() - d) / 10 ? std::numeric_limits<int>::max()
                                                               : v * 10 + d;
            any = true;
            ++i;
        }
        // When no digit is found, as in "abc", that part and the ones after it keep their initial
        // values, and the unread text becomes `rest`.
        if (!any)
            break;
        *parts[p] = static_cast<int>(v);
    }
    QString rest = kernel.mid(i);
    // Leading separators are stripped, so "-18-amd64" becomes "18-amd64".
    while (!rest.isEmpty() && (rest[0] == QLatin1Char('-') || rest[0] == QLatin1Char('.')
                               || rest[0] == QLatin1Char('+') || rest[0] == QLatin1Char('_')))
        rest.remove(0, 1);
    f.ServicePack = rest.trimmed();
    return f;
}

namespace {

std::uint64_t KiloBytes(std::uint64_t kb)
{
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // Converts kilobytes to bytes, saturating at the largest 64-bit value instead of wrapping.
    return kb > max / 1024 ? max : kb * 1024;
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    // In unsigned arithmetic a wrapped sum is smaller than `a`, which is how the overflow is
    // detected.
    const std::uint64_t s = a + b;
    return s < a ? std::numeric_limits<std::uint64_t>::max() : s;
}

// Splits "key<blanks>:<blanks>value" lines; calls back with trimmed parts.
template <class F>
void ForEachField(const QByteArray& text, F&& f)
{
    for (const QByteArray& raw : text.split('\n')) {
        // Only the first colon splits the line, so a value that contains colons stays whole.
        const qsizetype colon = raw.indexOf(':');
        if (colon < 0) {
            // A line without a colon reaches the callback with an empty value; the third argument
            // is true only when that line is blank. When the callback returns false, the scan
            // stops.
            if (!f(raw.trimmed(), QByteArray(), raw.trimmed().isEmpty()))
                return;
            continue;
        }
        if (!f(raw.left(colon).trimmed(), raw.mid(colon + 1).trimmed(), false))
            return;
    }
}

std::uint64_t LeadingNumber(const QByteArray& value, bool* ok)
{
    std::uint64_t v = 0;
    qsizetype i = 0;
    *ok = false;
    // Reads only the digits at the start, so "16384 kB" gives 16384. `ok` is false when there is
    // no leading digit, and the value saturates at the largest 64-bit value.
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
        const unsigned d = static_cast<unsigned>(value[i] - '0');
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
            v = std::numeric_limits<std::uint64_t>::max();
        else
            v = v * 10 + d;
        *ok = true;
        ++i;
    }
    return v;
}

} // namespace

TMemInfo ParseMemInfo(const QByteArray& text)
{
    std::uint64_t memTotal = 0, memFree = 0, memAvailable = 0, swapTotal = 0, swapFree = 0;
    bool haveAvailable = false;
    ForEachField(text, [&](const QByteArray& key, const QByteArray& value, bool) {
        bool ok = false;
        const std::uint64_t kb = LeadingNumber(value, &ok);
        // Keys whose value has no leading number are skipped. Because the callback always returns
        // true, the whole text is read.
        if (!ok)
            return true;
        if (key == "MemTotal") memTotal = kb;
        else if (key == "MemFree") memFree = kb;
        else if (key == "MemAvailable") { memAvailable = kb; haveAvailable = true; }
        else if (key == "SwapTotal") swapTotal = kb;
        else if (key == "SwapFree") swapFree = kb;
        return true;
    });
    // `MemAvailable` is used when present, and `MemFree` otherwise. For example, a `MemTotal` of
    // 8000000 kB becomes 8,192,000,000 bytes.
    const std::uint64_t avail = haveAvailable ? memAvailable : memFree;
    TMemInfo m;
    m.TotalPhys = KiloBytes(memTotal);
    m.AvailPhys = KiloBytes(avail);
    // The virtual figures are physical memory plus swap, each sum saturating.
    m.TotalVirtual = SaturatingAdd(KiloBytes(memTotal), KiloBytes(swapTotal));
    m.AvailVirtual = SaturatingAdd(KiloBytes(avail), KiloBytes(swapFree));
    return m;
}

void ParseCpuInfo(const QByteArray& text, int& level, std::uint16_t& revision)
{
    std::uint64_t family = 0, model = 0, stepping = 0;
    // `seenAny` lets blank lines before the first field pass, so only a blank line after a field
    // ends the scan.
    bool seenAny = false;
    ForEachField(text, [&](const QByteArray& key, const QByteArray& value, bool blank) {
        if (blank)
            return !seenAny;   // the first processor's block ends at its blank line
        seenAny = true;
        bool ok = false;
        const std::uint64_t v = LeadingNumber(value, &ok);
        if (!ok)
            return true;
        if (key == "cpu family") family = v;
        else if (key == "model") model = v;
        else if (key == "stepping") stepping = v;
        return true;
    });
    // The family is clamped to 16 bits, and the model and stepping to 8 bits each, then packed as
    // model << 8 | stepping. For example, family 6, model 158, stepping 10 gives level 6 and
    // revision 0x9E0A.
    level = static_cast<int>(family > 0xFFFF ? 0xFFFF : family);
    revision = static_cast<std::uint16_t>(((model > 0xFF ? 0xFF : model) << 8)
                                          | (stepping > 0xFF ? 0xFF : stepping));
}

// ---------------------------------------------------------------- gathering

namespace {

QByteArray ReadProcFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives empty text, and the parsers then return all zeros.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    // /proc files report size 0: read until the end, with a sane cap.
    QByteArray all;
    // Stops when a read returns nothing, or once 8 MiB is held, so it can pass that mark by at
    // most one 64 KiB chunk.
    while (all.size() < (8 << 20)) {
        const QByteArray chunk = f.read(65536);
        if (chunk.isEmpty())
            break;
        all += chunk;
    }
    return all;
}

QByteArray ReadSmallFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    // Reads at most 64 bytes, trimmed, enough for a sysfs flag such as "1".
    return f.read(64).trimmed();
}

bool IsRemovableDevice(const QByteArray& device)
{
    // Devices outside `/dev`, as with many pseudo file systems, count as not removable.
    if (!device.startsWith("/dev/"))
        return false;
    // Symlinks are resolved first, so a link path such as `/dev/disk/by-uuid/...` yields the
    // kernel's device name to look up under `/sys/class/block`.
    const QString canonical = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath();
    const QString name = QFileInfo(canonical.isEmpty() ? QString::fromLocal8Bit(device) : canonical).fileName();
    if (name.isEmpty())
        return false;
    QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (sys.isEmpty())
        return false;
    if (QFileInfo::exists(sys + QStringLiteral("/partition")))
        sys = QFileInfo(sys).path();   // the whole disk holds the flag
    return ReadSmallFile(sys + QStringLiteral("/removable")) == "1";
}

QString CurrentUserName()
{
    // If `getpwuid_r` fails or gives an empty name, `USER` and then `LOGNAME` are tried, and the
    // result is empty when all of them are empty.
    std::array<char, 16384> buffer{};
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result
        && result->pw_name && *result->pw_name)
        return QString::fromLocal8Bit(result->pw_name);
    for (const char* var : {"USER", "LOGNAME"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty())
            return v;
    }
    return QString();
}

} // namespace

TOSFacts GatherOSFacts()
{
    return OSFactsFrom(QSysInfo::prettyProductName(), QSysInfo::productType(),
                       QSysInfo::kernelVersion());
}

TComputerFacts GatherComputerFacts()
{
    TComputerFacts f;
    f.ProcessorArchitecture =
        ArchitectureCode(QSysInfo::currentCpuArchitecture(), QSysInfo::buildCpuArchitecture());
    ParseCpuInfo(ReadProcFile(QStringLiteral("/proc/cpuinfo")), f.ProcessorLevel, f.ProcessorRevision);
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    // `sysconf` returns -1 on failure; a count of 1 is reported then.
    f.ProcessorCount = n > 0 ? static_cast<int>(n) : 1;
    const TMemInfo m = ParseMemInfo(ReadProcFile(QStringLiteral("/proc/meminfo")));
    f.TotalPhys = m.TotalPhys;
    f.AvailPhys = m.AvailPhys;
    f.TotalVirtual = m.TotalVirtual;
    f.AvailVirtual = m.AvailVirtual;
    f.ComputerName = QSysInfo::machineHostName();
    f.UserName = CurrentUserName();
    return f;
}

QVector<TDiskFacts> GatherDiskFacts()
{
    QVector<TDiskFacts> disks;
    // Each mounted volume, pseudo file systems included, becomes one entry.
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo& v : volumes) {
        TDiskFacts d;
        d.Root = v.rootPath();
        // The root counts as existing only when the volume is valid and its root path is a
        // directory.
        const bool exists = v.isValid() && QFileInfo(d.Root).isDir();
        d.DriveType = DriveTypeFor(v.fileSystemType(), exists, IsRemovableDevice(v.device()));
        // Negative byte counts become 0.
        auto size = [](qint64 b) { return b > 0 ? static_cast<std::uint64_t>(b) : std::uint64_t{0}; };
        // For a volume that is missing or not ready, the sizes keep their initial values.
        if (exists && v.isReady()) {
            d.TotalBytes = size(v.bytesTotal());
            d.FreeBytes = size(v.bytesFree());
            d.AvailableBytes = size(v.bytesAvailable());
        }
        disks << d;
    }
    return disks;
}

TSysFacts GatherSysFacts()
{
    TSysFacts f;
    f.OS = GatherOSFacts();
    f.Computer = GatherComputerFacts();
    f.Disks = GatherDiskFacts();
    return f;
}

// ---------------------------------------------------------------- file version

namespace {

// An 8-byte magic followed by four 16-bit parts, 16 bytes with no padding; `GetFileVersionText`
// reads the parts at byte offsets 8, 10, 12 and 14.
struct TVersionNote {
    char Magic[8];
    std::uint16_t Parts[4];
};

constexpr char kVersionMagic[8] = {'T', 'N', 'V', 'V', 'E', 'R', '1', '\0'};
constexpr const char* kVersionSection = ".tnv_version";

// Each dot closes a part, characters that are neither digits nor dots are skipped, and each part
// clamps at 0xFFFF. Parts beyond the fourth are ignored and missing ones stay 0, so "2.5.13" gives
// {2, 5, 13, 0}.
constexpr TVersionNote MakeVersionNote(const char* text)
{
    TVersionNote n{};
    for (int i = 0; i < 8; ++i)
        n.Magic[i] = kVersionMagic[i];
    int part = 0;
    unsigned value = 0;
    for (const char* p = text; *p && part < 4; ++p) {
        if (*p == '.') {
            n.Parts[part++] = static_cast<std::uint16_t>(value);
            value = 0;
        } else if (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<unsigned>(*p - '0');
            if (value > 0xFFFF)
                value = 0xFFFF;
        }
    }
    if (part < 4)
        n.Parts[part] = static_cast<std::uint16_t>(value);
    return n;
}

// The version resource of our executables: a section of its own, found by name.
[[gnu::section(".tnv_version"), gnu::used, gnu::retain]]
constinit const TVersionNote kVersionNote = MakeVersionNote(TNV_PROJECT_VERSION);

class TElfReader {
public:
    // `Size` is captured once when the reader is made. `BigEndian` must be set from the ELF ident
    // before `Uint` is used.
    explicit TElfReader(QFile& f) : File(f), Size(f.size()) {}

    bool Read(qint64 offset, qint64 length, QByteArray& out)
    {
        // The limit is tested as `length > Size - offset`, so `offset + length` is never computed.
        if (offset < 0 || length < 0 || offset > Size || length > Size - offset)
            return false;
        if (!File.seek(offset))
            return false;
        out = File.read(length);
        // A short read counts as failure.
        return out.size() == length;
    }

    // Builds the value most significant byte first, walking backwards for little endian, so the
    // bytes 01 02 read as 0x0201. The caller must make sure `b` holds `at + bytes` bytes.
    std::uint64_t Uint(const QByteArray& b, qsizetype at, int bytes) const
    {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto byte = static_cast<std::uint8_t>(b[at + (BigEndian ? i : bytes - 1 - i)]);
            v = (v << 8) | byte;
        }
        return v;
    }

    QFile& File;
    qint64 Size;
    bool BigEndian = false;
};

} // namespace

QString GetFileVersionText(const QString& path)
{
    const QString unavailable = QStringLiteral("<недоступно>");
    QFile file(path);
    // Every failure below returns the same "<недоступно>" text.
    if (!file.open(QIODevice::ReadOnly))
        return unavailable;
    TElfReader elf(file);
    QByteArray ident;
    // The 16-byte ELF ident must begin with 0x7F and "ELF"; bytes 4 and 5 give the class and the
    // byte order.
    if (!elf.Read(0, 16, ident) || !ident.startsWith("\x7f" "ELF"))
        return unavailable;
    const int cls = static_cast<std::uint8_t>(ident[4]);   // 1: 32-bit, 2: 64-bit
    const int data = static_cast<std::uint8_t>(ident[5]);  // 1: little, 2: big endian
    if ((cls != 1 && cls != 2) || (data != 1 && data != 2))
        return unavailable;
    elf.BigEndian = data == 2;
    const bool wide = cls == 2;
    const int addr = wide ? 8 : 4;

    QByteArray header;
    if (!elf.Read(0, wide ? 64 : 52, header))
        return unavailable;
    // These are the standard ELF header fields for the section header offset, entry size, entry
    // count and string table index, at their 64-bit or 32-bit positions.
    const std::uint64_t shoff = elf.Uint(header, wide ? 40 : 32, addr);
    const std::uint64_t shentsize = elf.Uint(header, wide ? 58 : 46, 2);
    const std::uint64_t shnum = elf.Uint(header, wide ? 60 : 48, 2);
    const std::uint64_t shstrndx = elf.Uint(header, wide ? 62 : 50, 2);
    // Entries must be at least full ELF section header size, so the fields read by `section` stay
    // inside the table.
    const std::uint64_t minEntry = wide ? 64 : 40;
    if (shnum == 0 || shentsize < minEntry || shstrndx >= shnum)
        return unavailable;
    // Ordered so that `shoff` plus the table size is never summed; a table that runs past the end
    // of the file is refused.
    if (shoff > static_cast<std::uint64_t>(elf.Size)
        || shnum * shentsize > static_cast<std::uint64_t>(elf.Size) - shoff)
        return unavailable;
    QByteArray table;
    if (!elf.Read(static_cast<qint64>(shoff), static_cast<qint64>(shnum * shentsize), table))
        return unavailable;

    struct Section { std::uint64_t name, type, offset, size; };
    // These are the standard section header offsets of name, type, file offset and size.
    auto section = [&](std::uint64_t i) {
        const qsizetype at = static_cast<qsizetype>(i * shentsize);
        Section s;
        s.name = elf.Uint(table, at, 4);
        s.type = elf.Uint(table, at + 4, 4);
        s.offset = elf.Uint(table, at + (wide ? 24 : 16), addr);
        s.size = elf.Uint(table, at + (wide ? 32 : 20), addr);
        return s;
    };
    const Section strtab = section(shstrndx);
    // The section name table is capped at 16 MiB before it is read.
    if (strtab.size > (16u << 20))
        return unavailable;
    QByteArray names;
    if (!elf.Read(static_cast<qint64>(strtab.offset), static_cast<qint64>(strtab.size), names))
        return unavailable;

    const QByteArray wanted(kVersionSection);
    // Index 0 is the ELF null section, so the search starts at 1.
    for (std::uint64_t i = 1; i < shnum; ++i) {
        const Section s = section(i);
        // Only PROGBITS sections large enough for a whole note, whose name offset lies inside the
        // name table, are considered.
        if (s.type != 1 /* PROGBITS */ || s.size < sizeof(TVersionNote) || s.name >= static_cast<std::uint64_t>(names.size()))
            continue;
        // The name must end with a NUL inside the table and match exactly, so a longer name that
        // begins the same way does not count.
        const qsizetype end = names.indexOf('\0', static_cast<qsizetype>(s.name));
        if (end < 0 || names.mid(static_cast<qsizetype>(s.name), end - static_cast<qsizetype>(s.name)) != wanted)
            continue;
        QByteArray note;
        // The first section with the right name decides: a short read or a wrong magic returns
        // unavailable without searching further.
        if (!elf.Read(static_cast<qint64>(s.offset), sizeof(TVersionNote), note))
            return unavailable;
        if (!note.startsWith(QByteArray(kVersionMagic, 8)))
            return unavailable;
        return QStringLiteral("%1.%2.%3.%4")
            .arg(elf.Uint(note, 8, 2))
            .arg(elf.Uint(note, 10, 2))
            .arg(elf.Uint(note, 12, 2))
            .arg(elf.Uint(note, 14, 2));
    }
    return unavailable;
}
