/*
 * Keeps the program's settings: sets defaults, reads them from the settings store with range
 * checks, falls back to defaults when a read fails, writes them back key by key and holds a
 * bounded list of recent files. Folder helpers derive the installation root from the program
 * folder and the per-user folders from the documents folder. A data or database folder found
 * inside the installation is replaced by the user's own. Load chooses between a first start, a
 * normal read and the fallback. ApplyPaths then creates the folders and enters the data folder,
 * and ReadFiles runs last on every path.
 */
#include "model/settings/Config.h"

#include "model/base/MessageService.h"
#include "model/settings/Colors2D.h"
#include "model/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

// The process-wide settings object; while it is null, EnvironmentInForce asks the system for the
// folders.
TConfig* Config = nullptr;

namespace {

const QString kDefaultFont = QStringLiteral("MS Sans Serif");

// Appends a sub-path to the program's key; Key("") gives the main key itself, as ProgramKeys
// relies on.
QString Key(const char* sub)
{
    return TConfig::RegistryKey() + QLatin1String(sub);
}

// Callers append file or folder names directly, so every folder is kept with a trailing '/'.
QString WithSeparator(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Returns v only inside the closed range lo..hi; for example IntInRange(0, GridStepMin,
// GridStepMax, 200) gives 200 whenever GridStepMin is above zero.
int IntInRange(int v, int lo, int hi, int fallback)
{
    return v >= lo && v <= hi ? v : fallback;
}

double DoubleInRange(double v, double lo, double hi, double fallback)
{
    return v >= lo && v <= hi ? v : fallback;  // NaN fails both tests
}

TCellStyle Cell(TColor font, TColor back)
{
    TCellStyle s;
    s.FontColor = font;
    s.Background = back;
    return s;
}

} // namespace

// Byte 0 holds the style, bytes 1–4 the font colour and bytes 5–8 the background, each colour
// least significant byte first; 0x800000 is written as 00 00 80 00.
QByteArray TCellStyle::ToBytes() const
{
    QByteArray b(StoredSize, '\0');
    b[0] = char(Style);
    for (int i = 0; i < 4; ++i) {
        b[1 + i] = char((FontColor >> (8 * i)) & 0xff);
        b[5 + i] = char((Background >> (8 * i)) & 0xff);
    }
    return b;
}

// Lays the given bytes over the current encoding, so a shorter stored value changes only its
// leading fields. A one-byte value replaces just the style and keeps both colours. Bytes past
// StoredSize are ignored.
void TCellStyle::ReplaceLeading(const QByteArray& bytes)
{
    QByteArray b = ToBytes();
    for (qsizetype i = 0; i < bytes.size() && i < StoredSize; ++i)
        b[i] = bytes[i];
    // Reading through unsigned char keeps bytes above 0x7F from sign-extending into the higher
    // bits of the colour.
    const auto* u = reinterpret_cast<const unsigned char*>(b.constData());
    // Masking with FontStyle::All drops any style bits the program does not know.
    Style = TFontStyles(u[0] & FontStyle::All);
    FontColor = TColor(u[1]) | TColor(u[2]) << 8 | TColor(u[3]) << 16 | TColor(u[4]) << 24;
    Background = TColor(u[5]) | TColor(u[6]) << 8 | TColor(u[7]) << 16 | TColor(u[8]) << 24;
}

TConfigEnvironment TConfigEnvironment::System()
{
    TConfigEnvironment e;
    e.DocumentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a QCoreApplication instance there is no application path to ask, so the current
    // folder is used.
    e.ProgramFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                   : QDir::currentPath();
    return e;
}

TConfigEnvironment EnvironmentInForce()
{
    return Config ? Config->Environment() : TConfigEnvironment::System();
}

QString ProgramRootOf(const QString& programFolder)
{
    // The folder with its trailing separator, less the last four characters:
    // ".../bin/" gives ".../".
    QString folder = WithSeparator(programFolder);
    folder.chop(4);
    // If the chopped text no longer ends in '/', one is added so that callers can append folder
    // names.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString InstalledDatabaseFolder(const QString& programFolder)
{
    return ProgramRootOf(programFolder) + QStringLiteral("DBWaterPumps/");
}

QString InstalledSchemesFolder(const QString& programFolder)
{
    return ProgramRootOf(programFolder) + QStringLiteral("Schemes/");
}

// Paths are compared through FileIdentity, so links and ".." parts resolve before the test. The
// '/' added to the prefix stops a sibling such as ".../SchemesOld" from matching "Schemes". An
// empty folder is never an installation folder.
bool IsInstallationFolder(const QString& folder, const QString& programFolder)
{
    if (folder.isEmpty())
        return false;
    const QString path = FileIdentity(folder);
    const QString root = ProgramRootOf(programFolder);
    for (const char* shipped : {"bin", "Help", "Images", "Schemes", "DBWaterPumps"}) {
        const QString own = FileIdentity(root + QLatin1String(shipped));
        if (path == own || path.startsWith(own + u'/'))
            return true;
    }
    return false;
}

namespace {

QString UserFolder(const QString& documents, const QString& name)
{
    // An unknown documents folder gives an empty path. ApplyPaths refuses that path, and
    // ReadValues then leaves the default in place.
    return documents.isEmpty() ? QString() : WithSeparator(documents) + QStringLiteral("Brundlex/") + name + u'/';
}

} // namespace

QString UserDataFolder(const QString& documents)
{
    return UserFolder(documents, QStringLiteral("Тарнувель"));
}

QString UserDatabaseFolder(const QString& documents)
{
    return UserFolder(documents, QStringLiteral("Характеристики насосов"));
}

QString UserImagesFolder(const QString& documents)
{
    return UserFolder(documents, QStringLiteral("Изображения схем"));
}

QString UserSchemesFolder(const QString& documents)
{
    return UserFolder(documents, QStringLiteral("Цветовые схемы"));
}

// Seeds the folder only at the moment it is created, so a folder that already exists, even one the
// user has emptied, is not refilled. Targets that already exist, and files that fail to copy, are
// skipped one by one.
void MakeSeededFolder(const QString& folder, const QString& starters, const QStringList& masks)
{
    if (folder.isEmpty() || QFileInfo::exists(folder) || !QDir().mkpath(folder))
        return;
    const QDir from(starters);
    for (const QString& name : from.entryList(masks, QDir::Files)) {
        const QString target = QDir(folder).filePath(name);
        if (QFileInfo::exists(target) || !QFile::copy(from.filePath(name), target))
            continue;
        // The installed files are read-only; the user's copies are theirs.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
    }
}

QString FileIdentity(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist. The cleaned absolute path then
    // lets two spellings of the same missing path still compare equal.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

EConfigError::EConfigError(const QString& what) : std::runtime_error(what.toStdString()) {}

TConfig::TConfig(TConfigEnvironment environment) : m_environment(std::move(environment))
{
    // Both sets of defaults are filled here, so the object is complete before any Load or Read.
    SetDefaults();
    SetDefaultColors();
}

QString TConfig::ReadFailureText()
{
    return QStringLiteral("Не удается прочитать установки программы.\r\n"
                          "Все параметры будут выставлены в значения по умолчанию");
}

void TConfig::SetDefaults()
{
    RememberLastFile = true;
    WasOpened = false;
    ShowDims = true;
    ShowWarnings = true;
    DefaultKoefR = 1.05;
    Exact = 1e-10;
    MaxDeltaP = 1.0;

    const QString docs = m_environment.DocumentsFolder;
    SourcePath.SetValue(UserDataFolder(docs));
    QString db;
    {
        // The machine-wide store may name a shared pump database. It is taken only when it is a
        // non-empty string naming an existing directory outside the installation.
        TSettingsStore machine(TStoreRoot::LocalMachine);
        const TStoreValue v = machine.Value(QStringLiteral("\\SOFTWARE\\Brundlex\\CommonPath"),
                                            QStringLiteral("DBWaterPumps"));
        // A shared folder inside the installation is not one the user can
        // write to.
        if (v.Type == TStoreType::String && !v.Text.isEmpty() && QFileInfo(v.Text).isDir()
            && !IsInstallationFolder(v.Text, m_environment.ProgramFolder))
            db = v.Text;
    }
    // Without a shared folder named on the machine, the user's own; the
    // installation's starters are copied there at its first use.
    if (db.isEmpty())
        db = UserDatabaseFolder(docs);
    DBPath.SetValue(db);
    // The help folder always follows the program's location; Assign never copies it.
    HelpPath.SetValue(ProgramRootOf(m_environment.ProgramFolder) + QStringLiteral("Help/"));

    DoubleBuffer = true;
    LineSmooth = false;
    GridStep3D = 200;
    Scale = 2000;
    GridStep2D = 200;
}

void TConfig::SetDefaultColors()
{
    Font = kDefaultFont;
    Fontsize = 8;
    DataCell = Cell(0x000000, 0xFFFFFF);
    CurCell = Cell(0xFFFFFF, 0x800000);
    SelCell = Cell(0x000000, 0xFFE6E6);
    SurfacedCell = Cell(0x000000, 0xFFE682);
}

void TConfig::ApplyPaths() const
{
    // The loop throws at the first empty folder, so the folders before it are already created and
    // the data folder is not entered.
    for (const TAfterRebootStr* f : {&SourcePath, &DBPath, &HelpPath}) {
        if (f->Value.isEmpty())
            throw EConfigError(QStringLiteral("A folder of the settings is empty"));
        if (f == &DBPath)
            DatabaseFolder();
        QDir().mkpath(f->Value);
    }
    if (!QDir::setCurrent(SourcePath.Value))
        throw EConfigError(QStringLiteral("Cannot enter the folder %1").arg(SourcePath.Value));
}

// Seeds only when DBPath is the user's own database folder; a shared folder named on the machine
// is never filled from the installation.
QString TConfig::DatabaseFolder() const
{
    const QString own = UserDatabaseFolder(m_environment.DocumentsFolder);
    if (!own.isEmpty() && FileIdentity(DBPath.Value) == FileIdentity(own))
        MakeSeededFolder(DBPath.Value, InstalledDatabaseFolder(m_environment.ProgramFolder),
                         {QStringLiteral("*.pmp"), QStringLiteral("*.rdc")});
    return DBPath.Value;
}

// Returns false only when stored settings exist but could not be read or applied. A first start
// returns true even when its folders could not be applied.
bool TConfig::Load(TSettingsStore& store, IMessageService& messages)
{
    // Settings never written (no file, or nothing of the program's in it)
    // are a first start, as after "INSTALL": the defaults, without a word.
    if (!store.IsDamaged() && !store.KeyExists(RegistryKey())) {
        SetDefaults();
        SetDefaultColors();
        try {
            ApplyPaths();
        } catch (const std::exception&) {
        }
        ReadFiles(store);
        return true;
    }
    // ReadValues may have assigned some values before failing, which is why the failure branch
    // resets both sets of defaults.
    bool ok = ReadValues(store);
    if (ok) {
        try {
            ApplyPaths();
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (!ok) {
        SetDefaults();
        SetDefaultColors();
        messages.Show(ProgramCaption(), ReadFailureText(), TMessageIcon::Information, TMessageButtons::Ok);
        // The default folders as on any later start: created and the data
        // folder entered, so that the first start looks for files where the
        // next one will.
        try {
            ApplyPaths();
        } catch (const std::exception&) {
        }
    }
    ReadFiles(store);
    return ok;
}

// Unlike Load, Read neither applies the folders nor shows a message; it only fills the values and
// the recent files.
bool TConfig::Read(TSettingsStore& store)
{
    const bool ok = ReadValues(store);
    if (!ok) {
        SetDefaults();
        SetDefaultColors();
    }
    ReadFiles(store);
    return ok;
}

// Any exception makes the whole read false. This covers a damaged store, a missing Colors key, an
// over-long cell style, or whatever the store's readers raise.
bool TConfig::ReadValues(TSettingsStore& store)
{
    try {
        if (store.IsDamaged())
            throw EStoreError(QStringLiteral("The settings file is damaged"));

        const TStoreKey main(store, RegistryKey());
        RememberLastFile = main.ReadBool(QStringLiteral("RememberLastFile"));
        WasOpened = main.ReadBool(QStringLiteral("WasOpened"));
        ShowDims = main.ReadBool(QStringLiteral("ShowDims"));
        ShowWarnings = main.ReadBool(QStringLiteral("ShowWarnings"));
        Exact = main.ReadDouble(QStringLiteral("Exact"));
        MaxDeltaP = DoubleInRange(main.ReadDouble(QStringLiteral("MaxDeltaP")), DeltaPMin, DeltaPMax, 1.0);
        DefaultKoefR =
            DoubleInRange(main.ReadDouble(QStringLiteral("DefaultKoefR")), KoefRMin, KoefRMax, 1.05);

        const TStoreKey paths(store, Key("\\Paths"));
        if (paths.Exists()) {
            const std::pair<const char*, TAfterRebootStr*> folders[] = {
                {"SourcePath", &SourcePath}, {"DBPath", &DBPath}, {"HelpPath", &HelpPath}};
            for (const auto& [name, folder] : folders) {
                const QString n = QLatin1String(name);
                if (!paths.ValueExists(n))
                    continue;
                // An empty stored path is skipped, so the default folder for that entry stays.
                QString v = paths.ReadString(n);
                if (v.isEmpty())
                    continue;
                v = WithSeparator(v);
                // What an installation ships is read-only to its user: a data
                // or database folder inside it (earlier versions wrote the
                // starter database there) means the user's own.
                if (folder != &HelpPath && IsInstallationFolder(v, m_environment.ProgramFolder)) {
                    const QString& docs = m_environment.DocumentsFolder;
                    // A database folder stored inside the installation becomes the user's own
                    // database folder. If the documents folder is unknown, the default already set
                    // is kept.
                    v = folder == &DBPath ? UserDatabaseFolder(docs) : UserDataFolder(docs);
                    if (v.isEmpty())
                        continue;
                }
                folder->SetValue(v);
            }
        }

        const TStoreKey key3D(store, Key("\\3D"));
        DoubleBuffer = key3D.ReadBool(QStringLiteral("DoubleBuffer"));
        LineSmooth = key3D.ReadBool(QStringLiteral("LineSmooth"));
        GridStep3D = IntInRange(key3D.ReadInteger(QStringLiteral("GridStep")), GridStepMin, GridStepMax, 200);
        const TStoreKey key2D(store, Key("\\2D"));
        // Only a value of zero or below is replaced; the scale has no upper bound here.
        Scale = key2D.ReadInteger(QStringLiteral("Scale"));
        if (Scale <= 0)
            Scale = 2000;
        GridStep2D = IntInRange(key2D.ReadInteger(QStringLiteral("GridStep")), GridStepMin, GridStepMax, 200);

        const TStoreKey colors(store, Key("\\Colors"));
        if (!colors.Exists())
            throw EStoreError(QStringLiteral("The key Colors is missing"));
        // A missing or empty font name both fall back to the default face.
        Font = colors.ValueExists(QStringLiteral("Font")) ? colors.ReadString(QStringLiteral("Font")) : QString();
        if (Font.isEmpty())
            Font = kDefaultFont;
        Fontsize = IntInRange(colors.ReadInteger(QStringLiteral("Fontsize")), FontSizeMin, FontSizeMax, 8);
        const std::pair<const char*, TCellStyle*> cells[] = {
            {"DataCell", &DataCell}, {"CurCell", &CurCell}, {"SelCell", &SelCell}, {"SurfacedCell", &SurfacedCell}};
        for (const auto& [name, cell] : cells) {
            const QString n = QLatin1String(name);
            if (!colors.ValueExists(n))
                continue;
            const QByteArray b = colors.ReadBinary(n);
            // A longer value is refused as damage. A shorter one is accepted and keeps the
            // trailing fields from the current style.
            if (b.size() > TCellStyle::StoredSize)
                throw EStoreError(QStringLiteral("The cell style %1 is too long").arg(n));
            cell->ReplaceLeading(b);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Keeps only string values, up to MaxRecentFiles of them, in the order ValueNames returns them.
void TConfig::ReadFiles(TSettingsStore& store)
{
    Files.clear();
    const TStoreKey files(store, Key("\\Files"));
    if (files.Exists()) {
        const QStringList names = files.ValueNames();
        for (const QString& n : names) {
            const TStoreValue v = files.Value(n);
            if (v.Type == TStoreType::String && Files.size() < MaxRecentFiles)
                Files << v.Text;
        }
    }
}

void TConfig::Save(TSettingsStore& store) const
{
    // The first failed write ends the saving; a key that cannot be created
    // is passed over with its values.
    bool ok = true;
    // Pairs each key with the result of Create. A key that cannot be created leaves ok unchanged,
    // so the later keys are still written.
    auto open = [&](const QString& path) {
        TStoreKey key(store, path);
        return std::make_pair(key, key.Create());
    };
    {
        auto [main, exists] = open(RegistryKey());
        if (exists)
            ok = main.WriteBool(QStringLiteral("RememberLastFile"), RememberLastFile)
                && main.WriteBool(QStringLiteral("WasOpened"), WasOpened)
                && main.WriteBool(QStringLiteral("ShowDims"), ShowDims)
                && main.WriteBool(QStringLiteral("ShowWarnings"), ShowWarnings)
                && main.WriteDouble(QStringLiteral("Exact"), Exact)
                && main.WriteDouble(QStringLiteral("MaxDeltaP"), MaxDeltaP)
                && main.WriteDouble(QStringLiteral("DefaultKoefR"), DefaultKoefR);
    }
    if (!ok)
        return;
    {
        auto [paths, exists] = open(Key("\\Paths"));
        if (exists)
            ok = paths.WriteString(QStringLiteral("SourcePath"), SourcePath.AfterReboot)
                && paths.WriteString(QStringLiteral("DBPath"), DBPath.AfterReboot)
                && paths.WriteString(QStringLiteral("HelpPath"), HelpPath.AfterReboot);
    }
    if (!ok)
        return;
    {
        auto [key3D, exists] = open(Key("\\3D"));
        if (exists)
            ok = key3D.WriteBool(QStringLiteral("DoubleBuffer"), DoubleBuffer)
                && key3D.WriteBool(QStringLiteral("LineSmooth"), LineSmooth)
                && key3D.WriteInteger(QStringLiteral("GridStep"), GridStep3D);
    }
    if (!ok)
        return;
    {
        auto [key2D, exists] = open(Key("\\2D"));
        if (exists)
            ok = key2D.WriteInteger(QStringLiteral("Scale"), Scale)
                && key2D.WriteInteger(QStringLiteral("GridStep"), GridStep2D);
    }
    if (!ok)
        return;
    {
        auto [colors, exists] = open(Key("\\Colors"));
        if (exists)
            ok = colors.WriteString(QStringLiteral("Font"), Font)
                && colors.WriteInteger(QStringLiteral("Fontsize"), Fontsize)
                && colors.WriteBinary(QStringLiteral("DataCell"), DataCell.ToBytes())
                && colors.WriteBinary(QStringLiteral("CurCell"), CurCell.ToBytes())
                && colors.WriteBinary(QStringLiteral("SelCell"), SelCell.ToBytes())
                && colors.WriteBinary(QStringLiteral("SurfacedCell"), SurfacedCell.ToBytes());
    }
    if (!ok)
        return;
    auto [files, exists] = open(Key("\\Files"));
    if (!exists)
        return;
    // Old values are deleted first so that names left over from a longer list do not survive. The
    // list is then written as "0", "1", … in order, stopping at the first failed write.
    for (const QString& n : files.ValueNames())
        files.DeleteValue(n);
    for (int i = 0; i < Files.size() && ok; ++i)
        ok = files.WriteString(QString::number(i), Files[i]);
}

// Copies everything but HelpPath, the recent files and the environment.
void TConfig::Assign(const TConfig& other)
{
    RememberLastFile = other.RememberLastFile;
    WasOpened = other.WasOpened;
    ShowDims = other.ShowDims;
    ShowWarnings = other.ShowWarnings;
    DefaultKoefR = other.DefaultKoefR;
    Exact = other.Exact;
    MaxDeltaP = other.MaxDeltaP;
    SourcePath.Assign(other.SourcePath);
    DBPath.Assign(other.DBPath);
    Font = other.Font;
    Fontsize = other.Fontsize;
    DataCell = other.DataCell;
    CurCell = other.CurCell;
    SelCell = other.SelCell;
    SurfacedCell = other.SurfacedCell;
    DoubleBuffer = other.DoubleBuffer;
    LineSmooth = other.LineSmooth;
    GridStep3D = other.GridStep3D;
    Scale = other.Scale;
    GridStep2D = other.GridStep2D;
}

void TConfig::AddRecentFile(const QString& fileName)
{
    // Only the first entry naming the same file by identity is removed. The new name goes in front
    // as given and the list is cut to MaxRecentFiles; for example, adding b to [a, b, c] gives [b,
    // a, c].
    const QString identity = FileIdentity(fileName);
    for (qsizetype i = 0; i < Files.size(); ++i) {
        if (FileIdentity(Files[i]) == identity) {
            Files.removeAt(i);
            break;
        }
    }
    Files.prepend(fileName);
    while (Files.size() > MaxRecentFiles)
        Files.removeLast();
}

// The program's own keys followed by those the 2D display settings write.
QStringList TConfig::ProgramKeys()
{
    QStringList keys;
    for (const char* sub : {"", "\\Paths", "\\3D", "\\2D", "\\Colors", "\\Files", "\\Interface"})
        keys << Key(sub);
    return keys + TColors2D::RegistryKeys() + TParams2D::RegistryKeys();
}

void TConfig::DeleteRegistryKeys(TSettingsStore& store)
{
    // The program's key goes first. The parent key is removed only if it exists and no other
    // sub-keys remain under it.
    store.DeleteKey(RegistryKey());
    const QString program = QStringLiteral("\\Software\\Brundlex\\Tarnuvelle");
    if (store.KeyExists(program) && !store.HasSubKeys(program))
        store.DeleteKey(program);
}
