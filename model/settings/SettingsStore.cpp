#include "model/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QFileDevice>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace {

// What QSettings keeps for us in its map: a key marker or a typed value.
// Map names are folded to small letters, so the original spelling lives here.
struct TStoreItem {
    enum Kind { Key, Value, Damaged };
    Kind ItemKind = Key;
    QString Path;  // original key path, components joined by '\'
    QString Name;  // original value name
    TStoreValue Data;
    std::int64_t Order = 0;
};

} // namespace

Q_DECLARE_METATYPE(TStoreItem)

namespace {

const QString kHeader = QStringLiteral("Tarnuvelle settings 1");
const QString kDamagedName = QStringLiteral("!damaged");

// '/' would be taken as a group separator by QSettings and '|' splits a
// value's map name into key and value; neither may appear unescaped.
QString Escape(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        if (c == u'%')
            r += QStringLiteral("%25");
        else if (c == u'/')
            r += QStringLiteral("%2f");
        else if (c == u'|')
            r += QStringLiteral("%7c");
        else
            r += c;
    }
    return r;
}

QStringList SplitPath(const QString& path)
{
    return path.split(u'\\', Qt::SkipEmptyParts);
}

QString NormalPath(const QString& path)
{
    return SplitPath(path).join(u'\\');
}

QString Fold(const QString& s)
{
    return Escape(s).toLower();
}

QString KeyMapName(const QString& normalPath)
{
    return u'k' + Fold(normalPath);
}

QString ValuePrefix(const QString& normalPath)
{
    return u'v' + Fold(normalPath) + u'|';
}

QString ValueMapName(const QString& normalPath, const QString& name)
{
    return ValuePrefix(normalPath) + Fold(name);
}

// ---- the text file -------------------------------------------------------

void QuoteInto(QString& out, const QString& s)
{
    out += u'"';
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const bool pairedHigh = c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
        const bool pairedLow = c.isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate();
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'"')
            out += QStringLiteral("\\\"");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f
                 || (c.isSurrogate() && !pairedHigh && !pairedLow))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    out += u'"';
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads a quoted string at `pos`; leaves pos after the closing quote.
bool ParseQuoted(const QString& line, qsizetype& pos, QString& out)
{
    if (pos >= line.size() || line[pos] != u'"')
        return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == u'"')
            return true;
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (pos >= line.size())
            return false;
        const QChar e = line[pos++];
        switch (e.unicode()) {
        case '\\': out += u'\\'; break;
        case '"': out += u'"'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u': {
            if (pos + 4 > line.size())
                return false;
            int v = 0;
            for (int k = 0; k < 4; ++k) {
                const int d = HexDigit(line[pos++]);
                if (d < 0)
                    return false;
                v = v * 16 + d;
            }
            out += QChar(char16_t(v));
            break;
        }
        default: return false;
        }
    }
    return false;
}

bool ParseValueData(const QString& text, TStoreValue& value)
{
    if (text.startsWith(u'"')) {
        qsizetype pos = 0;
        QString s;
        if (!ParseQuoted(text, pos, s) || pos != text.size())
            return false;
        value = TStoreValue::FromString(s);
        return true;
    }
    if (text.startsWith(QStringLiteral("dword:"))) {
        const QString digits = text.mid(6);
        if (digits.size() != 8)
            return false;
        std::uint32_t v = 0;
        for (QChar c : digits) {
            const int d = HexDigit(c);
            if (d < 0)
                return false;
            v = v * 16 + std::uint32_t(d);
        }
        value = TStoreValue::FromDWord(v);
        return true;
    }
    if (text.startsWith(QStringLiteral("hex:"))) {
        const QString list = text.mid(4);
        QByteArray bytes;
        if (!list.isEmpty()) {
            if ((list.size() + 1) % 3 != 0)
                return false;
            bytes.reserve((list.size() + 1) / 3);
            for (qsizetype i = 0; i < list.size(); i += 3) {
                const int hi = HexDigit(list[i]);
                const int lo = HexDigit(list[i + 1]);
                if (hi < 0 || lo < 0 || (i + 2 < list.size() && list[i + 2] != u','))
                    return false;
                bytes.append(char(hi * 16 + lo));
            }
        }
        value = TStoreValue::FromBinary(bytes);
        return true;
    }
    return false;
}

// The path of every key from the top down to `path` itself.
QStringList KeyChain(const QString& path)
{
    QStringList chain;
    QString prefix;
    for (const QString& part : SplitPath(path)) {
        if (!prefix.isEmpty())
            prefix += u'\\';
        prefix += part;
        chain << prefix;
    }
    return chain;
}

QVariant KeyItem(const QString& path)
{
    TStoreItem item;
    item.ItemKind = TStoreItem::Key;
    item.Path = path;
    return QVariant::fromValue(item);
}

void PutKey(QSettings::SettingsMap& map, const QString& path)
{
    for (const QString& key : KeyChain(path))
        if (const QString mapName = KeyMapName(key); !map.contains(mapName))
            map.insert(mapName, KeyItem(key));
}

bool ParseStore(const QByteArray& bytes, QSettings::SettingsMap& map)
{
    const QString text = QString::fromUtf8(bytes);
    const QStringList lines = text.split(u'\n');
    bool seenHeader = false;
    QString section;
    std::int64_t order = 0;
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (!seenHeader) {
            if (line != kHeader)
                return false;
            seenHeader = true;
            continue;
        }
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                return false;
            const QString path = line.mid(1, line.size() - 2);
            if (path.isEmpty() || path.startsWith(u'\\') || path.endsWith(u'\\')
                || path.contains(QStringLiteral("\\\\")))
                return false;
            section = path;
            PutKey(map, section);
            continue;
        }
        if (section.isEmpty())
            return false;
        QString name;
        qsizetype pos = 0;
        if (line.startsWith(u'@'))
            pos = 1;
        else if (!ParseQuoted(line, pos, name))
            return false;
        if (pos >= line.size() || line[pos] != u'=')
            return false;
        TStoreValue value;
        if (!ParseValueData(line.mid(pos + 1), value))
            return false;
        const QString mapName = ValueMapName(section, name);
        if (map.contains(mapName))
            return false;
        TStoreItem item;
        item.ItemKind = TStoreItem::Value;
        item.Path = section;
        item.Name = name;
        item.Data = value;
        item.Order = order++;
        map.insert(mapName, QVariant::fromValue(item));
    }
    return seenHeader || text.trimmed().isEmpty();
}

bool ReadStore(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    QSettings::SettingsMap parsed;
    if (ParseStore(bytes, parsed)) {
        map = parsed;
    } else {
        // Reading on as empty lets the program run on its defaults; the mark
        // tells the store that the file was damaged.
        TStoreItem item;
        item.ItemKind = TStoreItem::Damaged;
        map.insert(kDamagedName, QVariant::fromValue(item));
    }
    return true;
}

bool WriteStore(QIODevice& device, const QSettings::SettingsMap& map)
{
    struct TSection {
        QString Path;
        QList<TStoreItem> Values;
    };
    QMap<QString, TSection> byKey;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const TStoreItem item = it.value().value<TStoreItem>();
        if (item.ItemKind == TStoreItem::Damaged)
            continue;
        TSection& s = byKey[KeyMapName(item.Path)];
        if (s.Path.isEmpty() || item.ItemKind == TStoreItem::Key)
            s.Path = item.Path;
        if (item.ItemKind == TStoreItem::Value)
            s.Values.append(item);
    }
    // Tree order: a key right before its subkeys.
    QList<TSection> sections = byKey.values();
    std::sort(sections.begin(), sections.end(), [](const TSection& a, const TSection& b) {
        const QStringList pa = SplitPath(a.Path.toLower());
        const QStringList pb = SplitPath(b.Path.toLower());
        return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end());
    });
    QString out = kHeader + u'\n';
    for (TSection& s : sections) {
        std::stable_sort(s.Values.begin(), s.Values.end(),
                         [](const TStoreItem& a, const TStoreItem& b) { return a.Order < b.Order; });
        out += u'\n' + (u'[' + s.Path + u']') + u'\n';
        for (const TStoreItem& v : s.Values) {
            if (v.Name.isEmpty())
                out += u'@';
            else
                QuoteInto(out, v.Name);
            out += u'=';
            switch (v.Data.Type) {
            case TStoreType::DWord:
                out += QStringLiteral("dword:%1").arg(v.Data.DWord, 8, 16, QChar(u'0'));
                break;
            case TStoreType::String: QuoteInto(out, v.Data.Text); break;
            case TStoreType::Binary: {
                out += QStringLiteral("hex:");
                out += QString::fromLatin1(v.Data.Bytes.toHex(','));
                break;
            }
            case TStoreType::None: break;
            }
            out += u'\n';
        }
    }
    const QByteArray bytes = out.toUtf8();
    if (device.write(bytes) != bytes.size())
        return false;
    // QSettings commits its QSaveFile even when the buffered bytes fail to
    // reach the disk inside commit(); flushing here makes such a failure
    // refuse the save, so the old file stays.
    if (auto* file = qobject_cast<QFileDevice*>(&device))
        return file->flush();
    return true;
}

QSettings::Format StoreFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("tnvreg"), ReadStore, WriteStore, Qt::CaseSensitive);
    return format;
}

TSettingsStore::TWriteObserver& Observer()
{
    static TSettingsStore::TWriteObserver observer;
    return observer;
}

} // namespace

TStoreValue TStoreValue::FromDWord(std::uint32_t v)
{
    TStoreValue r;
    r.Type = TStoreType::DWord;
    r.DWord = v;
    return r;
}

TStoreValue TStoreValue::FromString(const QString& s)
{
    TStoreValue r;
    r.Type = TStoreType::String;
    r.Text = s;
    return r;
}

TStoreValue TStoreValue::FromBinary(const QByteArray& b)
{
    TStoreValue r;
    r.Type = TStoreType::Binary;
    r.Bytes = b;
    return r;
}

EStoreError::EStoreError(const QString& what) : std::runtime_error(what.toStdString()) {}

QString TSettingsStore::FileFor(TStoreRoot root)
{
    if (root == TStoreRoot::CurrentUser) {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Brundlex/HKEY_CURRENT_USER.tnvreg");
    }
    const QString tail = QStringLiteral("/Brundlex/HKEY_LOCAL_MACHINE.tnvreg");
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    const QStringList list = dirs.split(u':', Qt::SkipEmptyParts);
    for (const QString& d : list) {
        if (QFileInfo::exists(d + tail))
            return d + tail;
    }
    return (list.isEmpty() ? QStringLiteral("/etc/xdg") : list.first()) + tail;
}

TSettingsStore::TSettingsStore(TStoreRoot root)
    : TSettingsStore(FileFor(root), root == TStoreRoot::LocalMachine)
{
}

TSettingsStore::TSettingsStore(const QString& fileName, bool readOnly)
    : m_settings(std::make_unique<QSettings>(fileName, StoreFormat())), m_readOnly(readOnly)
{
    m_damaged = m_settings->contains(kDamagedName);
    if (m_damaged && !m_readOnly) {
        const QString bad = fileName + QStringLiteral(".bad");
        QFile::remove(bad);
        QFile::copy(fileName, bad);
    }
}

TSettingsStore::~TSettingsStore()
{
    if (!m_readOnly)
        m_settings->sync();
}

QString TSettingsStore::FileName() const
{
    return m_settings->fileName();
}

bool TSettingsStore::Flush()
{
    if (m_readOnly)
        return true;
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool TSettingsStore::KeyExists(const QString& path) const
{
    const QString p = NormalPath(path);
    return p.isEmpty() || m_settings->contains(KeyMapName(p));
}

bool TSettingsStore::CreateKey(const QString& path)
{
    if (m_readOnly)
        return false;
    for (const QString& key : KeyChain(path))
        if (const QString mapName = KeyMapName(key); !m_settings->contains(mapName))
            m_settings->setValue(mapName, KeyItem(key));
    return true;
}

bool TSettingsStore::DeleteKey(const QString& path)
{
    const QString p = NormalPath(path);
    if (m_readOnly || p.isEmpty() || !KeyExists(p))
        return false;
    const QString key = KeyMapName(p);
    const QString keyChildren = key + u'\\';
    const QString values = ValuePrefix(p);
    const QString childValues = u'v' + Fold(p) + u'\\';
    const QStringList names = m_settings->allKeys();
    for (const QString& n : names) {
        if (n == key || n.startsWith(keyChildren) || n.startsWith(values) || n.startsWith(childValues))
            m_settings->remove(n);
    }
    return true;
}

QStringList TSettingsStore::SubKeyNames(const QString& path) const
{
    const QString p = NormalPath(path);
    const QString prefix = p.isEmpty() ? QStringLiteral("k") : KeyMapName(p) + u'\\';
    QStringList result;
    const QStringList names = m_settings->allKeys();
    for (const QString& n : names) {
        if (!n.startsWith(prefix) || n.indexOf(u'\\', prefix.size()) >= 0)
            continue;
        const TStoreItem item = m_settings->value(n).value<TStoreItem>();
        if (item.ItemKind == TStoreItem::Key)
            result << SplitPath(item.Path).constLast();
    }
    return result;
}

QStringList TSettingsStore::ValueNames(const QString& path) const
{
    const QString prefix = ValuePrefix(NormalPath(path));
    QList<TStoreItem> items;
    const QStringList names = m_settings->allKeys();
    for (const QString& n : names) {
        if (n.startsWith(prefix))
            items.append(m_settings->value(n).value<TStoreItem>());
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const TStoreItem& a, const TStoreItem& b) { return a.Order < b.Order; });
    QStringList result;
    for (const TStoreItem& i : items)
        result << i.Name;
    return result;
}

bool TSettingsStore::ValueExists(const QString& path, const QString& name) const
{
    return m_settings->contains(ValueMapName(NormalPath(path), name));
}

TStoreValue TSettingsStore::Value(const QString& path, const QString& name) const
{
    const QVariant v = m_settings->value(ValueMapName(NormalPath(path), name));
    if (!v.isValid())
        return {};
    return v.value<TStoreItem>().Data;
}

bool TSettingsStore::SetValue(const QString& path, const QString& name, const TStoreValue& value)
{
    const QString p = NormalPath(path);
    if (m_readOnly || value.IsMissing() || p.isEmpty() || !KeyExists(p))
        return false;
    const QString mapName = ValueMapName(p, name);
    TStoreItem item;
    const QVariant old = m_settings->value(mapName);
    if (old.isValid()) {
        item = old.value<TStoreItem>();
    } else {
        item.ItemKind = TStoreItem::Value;
        item.Path = p;
        item.Name = name;
        item.Order = NextOrder();
    }
    item.Data = value;
    m_settings->setValue(mapName, QVariant::fromValue(item));
    if (Observer())
        Observer()(p, name);
    return true;
}

std::int64_t TSettingsStore::NextOrder() const
{
    // Taken afresh each time: other stores on the same file share its map.
    std::int64_t next = 0;
    const QStringList names = m_settings->allKeys();
    for (const QString& n : names) {
        if (n.startsWith(u'v'))
            next = std::max(next, m_settings->value(n).value<TStoreItem>().Order + 1);
    }
    return next;
}

bool TSettingsStore::DeleteValue(const QString& path, const QString& name)
{
    const QString mapName = ValueMapName(NormalPath(path), name);
    if (m_readOnly || !m_settings->contains(mapName))
        return false;
    m_settings->remove(mapName);
    return true;
}

void TSettingsStore::SetWriteObserver(TWriteObserver observer)
{
    Observer() = std::move(observer);
}

// ---- strict reads ----------------------------------------------------------

TStoreValue TStoreKey::Require(const QString& name, TStoreType type) const
{
    const TStoreValue v = Value(name);
    if (v.IsMissing())
        throw EStoreError(QStringLiteral("Value \"%1\" of key \"%2\" is missing").arg(name, m_path));
    if (v.Type != type)
        throw EStoreError(QStringLiteral("Value \"%1\" of key \"%2\" has the wrong type").arg(name, m_path));
    return v;
}

std::uint32_t TStoreKey::ReadDWord(const QString& name) const
{
    return Require(name, TStoreType::DWord).DWord;
}

std::int32_t TStoreKey::ReadInteger(const QString& name) const
{
    return static_cast<std::int32_t>(ReadDWord(name));
}

bool TStoreKey::ReadBool(const QString& name) const
{
    return ReadDWord(name) != 0;
}

QString TStoreKey::ReadString(const QString& name) const
{
    return Require(name, TStoreType::String).Text;
}

QByteArray TStoreKey::ReadBinary(const QString& name) const
{
    return Require(name, TStoreType::Binary).Bytes;
}

double TStoreKey::ReadDouble(const QString& name) const
{
    const QByteArray b = ReadBinary(name);
    if (b.size() != 8)
        throw EStoreError(QStringLiteral("Value \"%1\" of key \"%2\" has the wrong size").arg(name, m_path));
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(b[i]);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

bool TStoreKey::WriteDWord(const QString& name, std::uint32_t v)
{
    return m_store->SetValue(m_path, name, TStoreValue::FromDWord(v));
}

bool TStoreKey::WriteString(const QString& name, const QString& v)
{
    return m_store->SetValue(m_path, name, TStoreValue::FromString(v));
}

bool TStoreKey::WriteBinary(const QString& name, const QByteArray& v)
{
    return m_store->SetValue(m_path, name, TStoreValue::FromBinary(v));
}

bool TStoreKey::WriteDouble(const QString& name, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    QByteArray b(8, '\0');
    for (int i = 0; i < 8; ++i)
        b[i] = char((bits >> (8 * i)) & 0xff);
    return WriteBinary(name, b);
}
