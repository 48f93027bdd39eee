#pragma once
// The program settings: read once at start-up, written once at shutdown.
#include "model/base/FontStyle.h"
#include "model/base/Types.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

#include <stdexcept>

class IMessageService;
class TSettingsStore;

// A folder setting: the folder in force for this run and the one saved for
// the next start (the only one the settings dialog edits).
struct TAfterRebootStr {
    QString Value;
    QString AfterReboot;

    void SetValue(const QString& v)
    {
        if (v != Value) {
            Value = v;
            AfterReboot = v;
        }
    }
    void Assign(const TAfterRebootStr& other) { *this = other; }
    friend bool operator==(const TAfterRebootStr&, const TAfterRebootStr&) = default;
};

// Style of a grid cell; stored as 9 packed bytes: style bits, font colour,
// background colour (little-endian).
struct TCellStyle {
    TFontStyles Style = 0;
    TColor FontColor = 0;
    TColor Background = 0;

    static constexpr int StoredSize = 9;
    QByteArray ToBytes() const;
    // Replaces as many leading bytes as `bytes` holds (at most 9).
    void ReplaceLeading(const QByteArray& bytes);
    friend bool operator==(const TCellStyle&, const TCellStyle&) = default;
};

// Where the default folders come from; tests give their own.
struct TConfigEnvironment {
    QString DocumentsFolder;  // empty when the desktop cannot tell
    QString ProgramFolder;    // folder of the executable

    static TConfigEnvironment System();
};

// The parent of a program folder with a three-letter name: the folder path
// with its trailing separator less the four characters in front of it.
QString ProgramRootOf(const QString& programFolder);
// The starter database an installation carries under its program root.
QString InstalledDatabaseFolder(const QString& programFolder);
// The colour profiles an installation carries under its program root.
QString InstalledSchemesFolder(const QString& programFolder);
// Whether a folder is one of those an installation ships under its program
// root (bin, Help, Images, Schemes, DBWaterPumps) or lies inside one: read
// only to the user it is installed for.
bool IsInstallationFolder(const QString& folder, const QString& programFolder);

// The user's own folders, inside the documents folder beside the data
// folder; each with a trailing separator, empty without a documents folder.
QString UserDataFolder(const QString& documents);
QString UserDatabaseFolder(const QString& documents);
QString UserImagesFolder(const QString& documents);
QString UserSchemesFolder(const QString& documents);
// Makes a missing folder and gives it a copy of each starter file (by the
// masks) that it does not have; a file of the same name is never replaced.
// Nothing is done to a folder that exists.
void MakeSeededFolder(const QString& folder, const QString& starters, const QStringList& masks);
// One spelling for every path naming the same file: the canonical path when
// the file exists, else the cleaned absolute path.
QString FileIdentity(const QString& path);

class EConfigError : public std::runtime_error {
public:
    explicit EConfigError(const QString& what);
};

class TConfig {
public:
    explicit TConfig(TConfigEnvironment environment = TConfigEnvironment::System());

    // Key of the program's settings; the toolbar layout and the 2D schema
    // keep theirs below it.
    static QString RegistryKey() { return QStringLiteral("\\Software\\Brundlex\\Tarnuvelle\\1.0"); }
    // Every key the program writes: its settings', the toolbar layout's and
    // the 2D display settings'. Nothing else is written back at its end.
    static QStringList ProgramKeys();
    static QString ReadFailureText();
    static constexpr int MaxRecentFiles = 10;

    // Ranges of the settings dialog; stored values outside them read as
    // their defaults.
    static constexpr double KoefRMin = 1.0, KoefRMax = 2.0;
    static constexpr double DeltaPMin = 0.0, DeltaPMax = 20.0;
    static constexpr int GridStepMin = 10, GridStepMax = 1000, GridStepIncrement = 5;
    static constexpr int ScaleMin = 1, ScaleMax = 100000, ScaleIncrement = 10;
    static constexpr int FontSizeMin = 1, FontSizeMax = 72;

    bool RememberLastFile = true;
    bool WasOpened = false;
    bool ShowDims = true;
    bool ShowWarnings = true;
    double DefaultKoefR = 1.05;
    double Exact = 1e-10;
    double MaxDeltaP = 1.0;
    TAfterRebootStr SourcePath;
    TAfterRebootStr DBPath;
    TAfterRebootStr HelpPath;
    QString Font;
    int Fontsize = 8;
    // The grids' font at Fontsize points (at least 1) with the given style.
    QFont GridFont(TFontStyles Style = 0) const;
    TCellStyle DataCell;
    TCellStyle CurCell;
    TCellStyle SelCell;
    TCellStyle SurfacedCell;
    bool DoubleBuffer = true;
    bool LineSmooth = false;
    int GridStep3D = 200;
    int Scale = 2000;
    int GridStep2D = 200;
    QStringList Files;  // most recent first, paths exactly as given

    // General, path, 3D and 2D values; not the font, cell styles or files.
    void SetDefaults();
    // Font, size and the four cell styles.
    void SetDefaultColors();
    // Reads the settings; on any failure restores every default and says so
    // once. Returns false then.
    bool Load(TSettingsStore& store, IMessageService& messages);
    // The same reading with no folder created or entered and nothing said:
    // a settings file may name any folder.
    bool Read(TSettingsStore& store);
    // Writes every setting; never reports anything.
    void Save(TSettingsStore& store) const;
    // Every field but HelpPath and Files.
    void Assign(const TConfig& other);
    // Creates the three folders and enters the data folder; throws
    // EConfigError for an empty folder or a data folder that cannot be entered.
    void ApplyPaths() const;
    void AddRecentFile(const QString& fileName);
    // Deletes the program's key, and its parent when nothing else is left
    // under it.
    static void DeleteRegistryKeys(TSettingsStore& store);

    const TConfigEnvironment& Environment() const { return m_environment; }
    // The database folder in force. The user's own one is made at its first
    // use and given a copy of the installation's starter files.
    QString DatabaseFolder() const;

private:
    // Every value but the recent files; false on the first failure.
    bool ReadValues(TSettingsStore& store);
    void ReadFiles(TSettingsStore& store);
    TConfigEnvironment m_environment;
};

// The one settings object of the process (owned by the start-up sequence).
extern TConfig* Config;

// The folders of the settings in force; this user's and this program's
// while there are none.
TConfigEnvironment EnvironmentInForce();
