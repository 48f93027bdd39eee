#pragma once
// Facts about the operating system, the computer and its disks for the about
// box. Gathering (this machine) is kept apart from the text building (pure
// functions of a facts struct), so the texts can be checked with fixed facts.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

// Processor architecture codes in the numbering the texts are keyed by.
enum : int {
    ArchIntel = 0,
    ArchMips = 1,
    ArchAlpha = 2,
    ArchPpc = 3,
    ArchArm = 5,
    ArchIa64 = 6,
    ArchAmd64 = 9,
    ArchIa32OnWin64 = 10,
    ArchArm64 = 12,
    ArchOther = 0xFFFE,   // known to the system but without a text of ours
    ArchUnknown = 0xFFFF,
};

enum TDriveType : int {
    DriveUnknown = 0,
    DriveNoRootDir = 1,
    DriveRemovable = 2,
    DriveFixed = 3,
    DriveRemote = 4,
    DriveCdRom = 5,
    DriveRamDisk = 6,
};

struct TOSFacts {
    QString Name;            // empty: not known
    int Major = 0;
    int Minor = 0;
    int Build = 0;
    QString ServicePack;     // shown in parentheses when not empty
};

struct TComputerFacts {
    int ProcessorArchitecture = ArchUnknown;
    int ProcessorLevel = 0;              // family, for the Intel architecture
    std::uint16_t ProcessorRevision = 0; // model in the high byte, stepping in the low
    int ProcessorCount = 0;
    std::uint64_t TotalPhys = 0;
    std::uint64_t AvailPhys = 0;
    std::uint64_t TotalVirtual = 0;
    std::uint64_t AvailVirtual = 0;
    QString ComputerName;
    QString UserName;
};

struct TDiskFacts {
    QString Root;
    int DriveType = DriveUnknown;
    std::uint64_t TotalBytes = 0;
    std::uint64_t FreeBytes = 0;
    std::uint64_t AvailableBytes = 0;
};

struct TSysFacts {
    TOSFacts OS;
    TComputerFacts Computer;
    QVector<TDiskFacts> Disks;
};

// Text building.
QString FormatThousands(std::uint64_t value);   // "1,234,567", whatever the locale
QString ProcessorArchitectureText(const TComputerFacts& facts);
QString DriveTypeText(int driveType);
QString SectionSeparator();                      // 64 "="
void AddOSInfo(QStringList& lines, bool clear, const TOSFacts& facts);
void AddComputerInfo(QStringList& lines, bool clear, const TComputerFacts& facts);
void AddDiskInfo(QStringList& lines, bool clear, const QVector<TDiskFacts>& disks);
QStringList BuildSysInfoText(const TSysFacts& facts);   // the three sections with their separators

// The same sections with the facts of this machine.
void AddOSInfo(QStringList& lines, bool clear);
void AddComputerInfo(QStringList& lines, bool clear);
void AddDiskInfo(QStringList& lines, bool clear);

// Mapping of what Linux reports onto the facts.
int ArchitectureCode(const QString& currentCpuArchitecture, const QString& buildCpuArchitecture);
int DriveTypeFor(const QByteArray& fileSystemType, bool rootExists, bool removable);
TOSFacts OSFactsFrom(const QString& prettyProductName, const QString& productType,
                     const QString& kernelVersion);
struct TMemInfo {
    std::uint64_t TotalPhys = 0, AvailPhys = 0, TotalVirtual = 0, AvailVirtual = 0;
};
TMemInfo ParseMemInfo(const QByteArray& procMeminfo);
// Family, model and stepping of the first processor of /proc/cpuinfo.
void ParseCpuInfo(const QByteArray& procCpuinfo, int& level, std::uint16_t& revision);

TOSFacts GatherOSFacts();
TComputerFacts GatherComputerFacts();
QVector<TDiskFacts> GatherDiskFacts();
TSysFacts GatherSysFacts();

// The version a file carries as "%d.%d.%d.%d", or "<недоступно>". Our own
// executables carry it in a small ELF section written by the build.
QString GetFileVersionText(const QString& path);
