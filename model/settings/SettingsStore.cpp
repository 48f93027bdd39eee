/*
 * Holds a tree of keys, each with named values of three kinds (a 32-bit number, a string or
 * bytes), in a UTF-8 text file, and serves reads and changes from memory. Each file is parsed once
 * per process into a TData shared by every store opened on it. Each change is applied in memory
 * and also recorded. Flush writes the whole tree back, first replaying the recorded changes onto a
 * fresh read when the file's stamp shows that another process wrote it meanwhile. Names compare
 * without case but keep the spelling they were made with, and values keep their creation order;
 * TStoreKey adds typed reads that throw EStoreError.
 */
#include "model/settings/SettingsStore.h"

#include "model/base/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <exception>
#include <tuple>
#include <vector>

#include <sys/stat.h>

namespace {

// Must be the first line that is neither blank nor a ';' comment; any other first line makes the
// whole file damaged.
const QString kHeader = QStringLiteral("Tarnuvelle settings 1");

QString NormalPath(const QString& path)
{
    // Empty components are dropped, so leading, trailing and doubled separators vanish:
    // "\\A\\\\B\\" becomes "A\\B", and a path of separators alone becomes empty, which names the
    // root.
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

// Names of keys and values compare without regard to case.
QString Fold(const QString& s)
{
    return s.toLower();
}

struct TStoreItem {
    QString Fold; // folded name
    QString Name; // original spelling
    TStoreValue Data;
    // Stamped from TData::NextOrder when the value is first made; SetValueIn overwrites only Data,
    // so a rewritten value keeps its place in StoreText and ValueNames.
    std::int64_t Order = 0; // creation order across the whole file
};

// The values of one key, in the order they were made. A key holds a few
// values, so they are searched in place; the many that a damaged file may
// give one key get an index. A key of few values thus costs little: a
// settings file may be thousands of small keys.
class TStoreValues {
public:
    using const_iterator = std::vector<TStoreItem>::const_iterator;
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    // Uses the hash once it exists, else scans. The hash holds positions into m_items, so anything
    // that shifts them must rebuild it.
    TStoreItem* Find(const QString& fold)
    {
        if (!m_index.isEmpty()) {
            const auto it = m_index.constFind(fold);
            return it == m_index.constEnd() ? nullptr : &m_items[size_t(*it)];
        }
        for (TStoreItem& i : m_items)
            if (i.Fold == fold)
                return &i;
        return nullptr;
    }
    // Reuses the mutable search, which changes nothing.
    const TStoreItem* Find(const QString& fold) const { return const_cast<TStoreValues*>(this)->Find(fold); }
    bool Contains(const QString& fold) const { return Find(fold) != nullptr; }
    // The name must not be there yet.
    void Add(TStoreItem item)
    {
        // An indexed key just adds the new position. An unindexed one builds its index when the
        // 17th value arrives, that is, when the count passes kSearched.
        m_items.push_back(std::move(item));
        if (!m_index.isEmpty())
            m_index.insert(m_items.back().Fold, qsizetype(m_items.size() - 1));
        else if (m_items.size() > kSearched)
            Reindex();
    }
    bool Remove(const QString& fold)
    {
        const TStoreItem* i = Find(fold);
        if (!i)
            return false;
        // Erasing shifts every later item down, so the stored positions go stale. Reindex rebuilds
        // them, or drops the index when 16 or fewer values remain.
        m_items.erase(m_items.begin() + (i - m_items.data()));
        if (!m_index.isEmpty())
            Reindex();
        return true;
    }

private:
    static constexpr size_t kSearched = 16;
    void Reindex()
    {
        m_index.clear();
        // An empty hash is what makes Find scan.
        if (m_items.size() <= kSearched)
            return;
        m_index.reserve(qsizetype(m_items.size()));
        for (size_t k = 0; k < m_items.size(); ++k)
            m_index.insert(m_items[k].Fold, qsizetype(k));
    }
    std::vector<TStoreItem> m_items;
    QHash<QString, qsizetype> m_index; // empty (no storage) while searched in place
};

struct TStoreSection {
    QString Path; // original spelling, components joined by '\'
    TStoreValues Values;
    // Folded paths of the subkeys, each once: a key is made only once.
    std::vector<QString> Children;
};

// What tells one state of a file from the next: atomic saves give it a new
// inode, any write a new time.
struct TFileStamp {
    // A missing file leaves every field at zero, so two stamps of a missing file compare equal.
    bool Exists = false;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0, Seconds = 0, Nanoseconds = 0;

    static TFileStamp Of(const QString& fileName)
    {
        TFileStamp s;
        struct stat st { };
        // st_mtim gives nanoseconds, so two writes within one second still differ when the file
        // system keeps that precision.
        if (::stat(QFile::encodeName(fileName).constData(), &st) == 0) {
            s.Exists = true;
            s.Inode = std::uint64_t(st.st_ino);
            s.Size = std::int64_t(st.st_size);
            s.Seconds = std::int64_t(st.st_mtim.tv_sec);
            s.Nanoseconds = std::int64_t(st.st_mtim.tv_nsec);
        }
        return s;
    }
    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

// One change made through a store, kept until the file is written so that
// it can be made again on what another process wrote meanwhile.
struct TStoreChange {
    enum TKind { CreateKey, DeleteKey, SetValue, DeleteValue };
    TKind Kind = CreateKey;
    QString Path; // normal path
    QString Name;
    TStoreValue Value;
};

// A path from a file or a caller: not deeper or longer than the program's
// own keys can be (with a wide margin).
bool PathWithinBounds(const QString& normalPath)
{
    // Both limits hold together: "A\\B\\C" has 2 separators, so it passes while MaxKeyDepth is
    // above 2, that is, up to MaxKeyDepth components.
    return normalPath.size() <= TSettingsStore::MaxKeyPathLength &&
           normalPath.count(u'\\') < TSettingsStore::MaxKeyDepth;
}

// The path of every key from the top down to the key itself.
QStringList KeyChain(const QString& path)
{
    // Example: "A\\B\\C" gives "A", "A\\B", "A\\B\\C". Empty components are skipped, and an empty
    // path gives an empty list.
    QStringList chain;
    QString prefix;
    for (const QString& part : path.split(u'\\', Qt::SkipEmptyParts)) {
        if (!prefix.isEmpty())
            prefix += u'\\';
        prefix += part;
        chain << prefix;
    }
    return chain;
}

} // namespace

// The state of one file, shared through shared_ptr by every store opened on it, so the pending
// changes of one store are flushed by any other.
struct TSettingsStore::TData {
    QString FileName;
    bool Damaged = false;
    // Set once the damaged file has been copied aside, so the copy is made at most once per TData.
    bool BadKept = false;
    // Counter for TStoreItem::Order; Clear resets it.
    std::int64_t NextOrder = 0;
    QHash<QString, TStoreSection> Sections; // by folded path; "" is the root
    TFileStamp Stamp; // the file as last read or written
    std::vector<TStoreChange> Changes; // since then

    // The root section under the empty key must always be there: Ensure and Remove reach it with
    // operator[] as the parent of top-level keys.
    TData() { Sections.insert(QString(), TStoreSection()); }

    TStoreSection* Find(const QString& normalPath)
    {
        const auto it = Sections.find(Fold(normalPath));
        return it == Sections.end() ? nullptr : &it.value();
    }
    const TStoreSection* Find(const QString& normalPath) const
    {
        const auto it = Sections.constFind(Fold(normalPath));
        return it == Sections.constEnd() ? nullptr : &it.value();
    }

    // The key with every missing key above it; the path is bounded, so the
    // walk down is short.
    TStoreSection& Ensure(const QString& normalPath)
    {
        // Each missing prefix is listed in its parent's Children before being inserted, so every
        // key but the root is listed once in its parent. Ensure("A\\B") on an empty tree adds "a"
        // to the root's children and "a\\b" to those of "a". The pointer is taken after each
        // insert, because inserting may move the hash's entries.
        if (TStoreSection* s = Find(normalPath))
            return *s;
        QString parentFold;
        TStoreSection* section = &Sections[QString()];
        for (const QString& prefix : KeyChain(normalPath)) {
            const QString fold = Fold(prefix);
            auto it = Sections.find(fold);
            if (it == Sections.end()) {
                Sections[parentFold].Children.push_back(fold);
                TStoreSection created;
                created.Path = prefix;
                it = Sections.insert(fold, created);
            }
            section = &it.value();
            parentFold = fold;
        }
        return *section;
    }

    // Deletes the key and everything below it with an explicit stack of folded paths, then unlinks
    // it from its parent.
    void Remove(const QString& fold)
    {
        const auto top = Sections.constFind(fold);
        if (top == Sections.constEnd())
            return;
        // Copied before erasing, since erasing the key ends the life of the entry `top` points at.
        const QString path = top->Path;
        std::vector<QString> pending{fold};
        while (!pending.empty()) {
            const QString f = pending.back();
            pending.pop_back();
            const auto it = Sections.find(f);
            if (it == Sections.end())
                continue;
            for (const QString& c : it->Children)
                pending.push_back(c);
            Sections.erase(it);
        }
        const qsizetype cut = path.lastIndexOf(u'\\');
        // The parent is the path less its last component; a top-level key's parent is the root.
        std::vector<QString>& siblings = Sections[cut < 0 ? QString() : Fold(path.left(cut))].Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), fold), siblings.end());
    }

    void SetValueIn(TStoreSection& s, const QString& name, const TStoreValue& value)
    {
        const QString fold = Fold(name);
        if (TStoreItem* item = s.Values.Find(fold))
            item->Data = value;
        else
            s.Values.Add(TStoreItem{fold, name, value, NextOrder++});
    }

    // Replays a recorded change onto another tree in Flush. SetValue goes through Ensure, so a key
    // that another process deleted comes back; a DeleteValue on a missing key does nothing.
    void Apply(const TStoreChange& c)
    {
        switch (c.Kind) {
        case TStoreChange::CreateKey:
            Ensure(c.Path);
            break;
        case TStoreChange::DeleteKey:
            Remove(Fold(c.Path));
            break;
        case TStoreChange::SetValue:
            SetValueIn(Ensure(c.Path), c.Name, c.Value);
            break;
        case TStoreChange::DeleteValue:
            if (TStoreSection* s = Find(c.Path))
                s->Values.Remove(Fold(c.Name));
            break;
        }
    }

    void Clear()
    {
        Sections.clear();
        Sections.insert(QString(), TStoreSection());
        NextOrder = 0;
    }
};

namespace {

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
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.isSurrogate() && !pairedHigh && !pairedLow))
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
        case '\\':
            out += u'\\';
            break;
        case '"':
            out += u'"';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 't':
            out += u'\t';
            break;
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
            // A lone surrogate can come back this way, matching what QuoteInto wrote for it.
            out += QChar(char16_t(v));
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

bool ParseValueData(const QString& text, TStoreValue& value)
{
    // The string must end exactly at its closing quote; anything after it is damage.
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
        // Exactly 8 hex digits, in either case: "dword:0000002A" reads 42.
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
            // n bytes take 3n-1 characters ("01,ff" is 5 for 2 bytes), so the length plus one must
            // be a multiple of 3. An empty list gives empty bytes.
            if ((list.size() + 1) % 3 != 0)
                return false;
            bytes.reserve((list.size() + 1) / 3);
            for (qsizetype i = 0; i < list.size(); i += 3) {
                const int hi = HexDigit(list[i]);
                const int lo = HexDigit(list[i + 1]);
                // A comma is required only between pairs, never after the last one.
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

// Reads the file's text into `data`; false when the text is damaged.
bool ParseStoreInto(const QByteArray& bytes, TSettingsStore::TData& data)
{
    // The grammar: blank and ';' lines anywhere, then the header, then "[path]" lines, each
    // followed by lines of the form name=data. "@" stands for the empty name. A repeated section
    // header returns to the same key through Ensure.
    const QString text = QString::fromUtf8(bytes);
    const QStringList lines = text.split(u'\n');
    bool seenHeader = false;
    TStoreSection* section = nullptr;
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
            if (path.isEmpty() || path.startsWith(u'\\') || path.endsWith(u'\\') ||
                path.contains(QStringLiteral("\\\\")) || !PathWithinBounds(path))
                return false;
            section = &data.Ensure(path);
            continue;
        }
        // A value before any section header is damage.
        if (!section)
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
        const QString fold = Fold(name);
        // A second value of the same folded name in one key is damage, even when it sits under a
        // repeated header.
        if (section->Values.Contains(fold))
            return false;
        section->Values.Add(TStoreItem{fold, name, value, data.NextOrder++});
    }
    // A file with no header is accepted only when it is blank. A file holding only ';' comments is
    // damaged.
    return seenHeader || text.trimmed().isEmpty();
}

void AppendValue(QString& out, const TStoreItem& v)
{
    if (v.Name.isEmpty())
        out += u'@';
    else
        QuoteInto(out, v.Name);
    out += u'=';
    switch (v.Data.Type) {
    case TStoreType::DWord:
        // Always 8 lowercase hex digits: 42 is written as "dword:0000002a", which ParseValueData
        // reads back.
        out += QStringLiteral("dword:%1").arg(v.Data.DWord, 8, 16, QChar(u'0'));
        break;
    case TStoreType::String:
        QuoteInto(out, v.Data.Text);
        break;
    case TStoreType::Binary:
        out += QStringLiteral("hex:");
        out += QString::fromLatin1(v.Data.Bytes.toHex(','));
        break;
    case TStoreType::None:
        break;
    }
    out += u'\n';
}

// The file's text: every key in tree order (a key right before its
// subkeys), its values in the order they were created. With `owned` not
// empty, only the keys it names.
QByteArray StoreText(const TSettingsStore::TData& data, const QSet<QString>& owned)
{
    // Comparing component lists puts each key right before its subkeys: ["a"] < ["a","b"] <
    // ["ab"]. The sort uses folded names; the output uses each key's own spelling.
    struct TEntry {
        QStringList Parts;
        const TStoreSection* Section;
    };
    std::vector<TEntry> entries;
    entries.reserve(size_t(data.Sections.size()));
    for (auto it = data.Sections.constBegin(); it != data.Sections.constEnd(); ++it) {
        // The root is never written, since SetValue refuses the empty path. With an owned set, a
        // key is written only when its folded path is listed, so a subkey of an owned key is
        // dropped unless it is listed itself.
        if (it.key().isEmpty() || (!owned.isEmpty() && !owned.contains(it.key())))
            continue;
        entries.push_back({it.key().split(u'\\'), &it.value()});
    }
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        return std::lexicographical_compare(a.Parts.begin(), a.Parts.end(), b.Parts.begin(), b.Parts.end());
    });
    QString out = kHeader + u'\n';
    std::vector<const TStoreItem*> values;
    for (const TEntry& e : entries) {
        // A blank line precedes each key header.
        out += u'\n' + (u'[' + e.Section->Path + u']') + u'\n';
        values.clear();
        for (const TStoreItem& v : e.Section->Values)
            values.push_back(&v);
        std::sort(values.begin(), values.end(),
                  [](const TStoreItem* a, const TStoreItem* b) { return a->Order < b->Order; });
        for (const TStoreItem* v : values)
            AppendValue(out, *v);
    }
    return out.toUtf8();
}

TSettingsStore::TWriteObserver& Observer()
{
    // A process-wide callback, called with the path and name after each successful SetValue.
    static TSettingsStore::TWriteObserver observer;
    return observer;
}

// Reads the file into empty `data`; false when it is damaged. A file that
// is missing or cannot be opened reads as empty.
bool ReadStoreFile(TSettingsStore::TData& data)
{
    // The stamp is taken before reading, so Flush compares the file against the state this read
    // saw.
    data.Stamp = TFileStamp::Of(data.FileName);
    QFile file(data.FileName);
    // A missing or unopenable file counts as empty, not damaged, and its stamp has Exists false.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    try {
        // An exception while reading counts as damage.
        return ParseStoreInto(ReadWholeFile(file, TSettingsStore::MaxFileSize), data);
    } catch (const std::exception&) {
        return false;
    }
}

QStringList& OwnedKeyList()
{
    // Set by SetOwnedKeys and read only when a current-user store is constructed, so a change
    // affects later stores only.
    static QStringList owned;
    return owned;
}

// The open files of the process, shared by their stores.
QHash<QString, std::weak_ptr<TSettingsStore::TData>>& OpenFiles()
{
    // Weak pointers let a TData die with its last store. Keyed by absolute path, so two spellings
    // of the same relative name share one entry.
    static QHash<QString, std::weak_ptr<TSettingsStore::TData>> files;
    return files;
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

EStoreError::EStoreError(const QString& what) : std::runtime_error(what.toStdString()) { }

QString TSettingsStore::FileFor(TStoreRoot root)
{
    // The current user's file lies under the generic config location. The other root takes the
    // first folder of XDG_CONFIG_DIRS that holds the file, else the first folder listed, else
    // /etc/xdg: with "/a:/b" and the file only in /b, it is /b's file.
    if (root == TStoreRoot::CurrentUser) {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/Brundlex/HKEY_CURRENT_USER.tnvreg");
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
    // The local-machine store is read-only and has no owned set.
    if (root != TStoreRoot::CurrentUser)
        return;
    // Each owned path brings every key above it as well: "X\\Y" adds "x" and "x\\y", so StoreText
    // still writes the keys between the root and an owned key.
    for (const QString& path : OwnedKeyList())
        for (const QString& prefix : KeyChain(path))
            m_owned.insert(Fold(prefix));
}

TSettingsStore::TSettingsStore(const QString& fileName, bool readOnly) : m_readOnly(readOnly)
{
    // The shared TData is reused whenever it is still alive; read-only applies per store, not per
    // file.
    const QString id = QFileInfo(fileName).absoluteFilePath();
    auto& open = OpenFiles();
    m_data = open.value(id).lock();
    if (!m_data) {
        // Expired entries are swept only when a file has to be opened afresh.
        for (auto it = open.begin(); it != open.end();)
            it = it->expired() ? open.erase(it) : std::next(it);
        m_data = std::make_shared<TData>();
        m_data->FileName = fileName;
        if (!ReadStoreFile(*m_data)) {
            // Reading on as empty lets the program run on its defaults.
            m_data->Clear();
            m_data->Damaged = true;
        }
        open.insert(id, m_data);
    }
    // Only a writable store copies the damaged file aside, replacing an older ".bad" copy, before
    // a Flush can overwrite it with the defaults.
    if (m_data->Damaged && !m_readOnly && !m_data->BadKept) {
        m_data->BadKept = true;
        const QString bad = fileName + QStringLiteral(".bad");
        QFile::remove(bad);
        QFile::copy(fileName, bad);
    }
}

TSettingsStore::~TSettingsStore()
{
    // Any failure of the final write is lost here.
    Flush();
}

QString TSettingsStore::FileName() const
{
    return m_data->FileName;
}

bool TSettingsStore::IsDamaged() const
{
    return m_data->Damaged;
}

bool TSettingsStore::Flush()
{
    TData& data = *m_data;
    if (m_readOnly || data.Changes.empty())
        return true;
    // Any difference in inode, size or modification time means the file changed. When the fresh
    // read is damaged, this store's own tree is written over it as it is.
    if (!(TFileStamp::Of(data.FileName) == data.Stamp)) {
        // Another process wrote the file since: our changes go onto its
        // text, unless that text is damaged.
        TData fresh;
        fresh.FileName = data.FileName;
        if (ReadStoreFile(fresh)) {
            for (const TStoreChange& c : data.Changes)
                fresh.Apply(c);
            data.Sections = std::move(fresh.Sections);
            data.NextOrder = fresh.NextOrder;
        }
    }
    try {
        // The folder may not exist yet for a first save.
        QDir().mkpath(QFileInfo(data.FileName).absolutePath());
        SaveWholeFile(data.FileName, StoreText(data, m_owned));
    } catch (const std::exception&) {
        // The recorded changes stay, so a later Flush tries again.
        return false;
    }
    data.Changes.clear();
    // Re-stamped so that the next Flush does not take this store's own write for another
    // process's.
    data.Stamp = TFileStamp::Of(data.FileName);
    return true;
}

bool TSettingsStore::KeyExists(const QString& path) const
{
    const QString p = NormalPath(path);
    // The empty path is the root, which always exists.
    return p.isEmpty() || m_data->Find(p);
}

bool TSettingsStore::CreateKey(const QString& path)
{
    const QString p = NormalPath(path);
    if (m_readOnly || !PathWithinBounds(p))
        return false;
    // The root or a key that already exists returns true, and nothing is recorded.
    if (!p.isEmpty() && !m_data->Find(p)) {
        m_data->Ensure(p);
        m_data->Changes.push_back({TStoreChange::CreateKey, p, {}, {}});
    }
    return true;
}

bool TSettingsStore::DeleteKey(const QString& path)
{
    const QString p = NormalPath(path);
    // The root cannot be deleted. Deleting a key takes every key below it as well.
    if (m_readOnly || p.isEmpty() || !m_data->Find(p))
        return false;
    m_data->Remove(Fold(p));
    m_data->Changes.push_back({TStoreChange::DeleteKey, p, {}, {}});
    return true;
}

QStringList TSettingsStore::SubKeyNames(const QString& path) const
{
    // The empty path reaches the root here, so this lists the top-level keys.
    const TStoreSection* s = m_data->Find(NormalPath(path));
    if (!s)
        return {};
    std::vector<std::pair<QString, QString>> names; // folded, original
    for (const QString& c : s->Children) {
        const TStoreSection* child = m_data->Find(c);
        if (!child)
            continue;
        const QString name = child->Path.mid(child->Path.lastIndexOf(u'\\') + 1);
        names.emplace_back(Fold(name), name);
    }
    // Sorted by folded name; names equal when folded are ordered by spelling.
    std::sort(names.begin(), names.end());
    QStringList result;
    for (const auto& n : names)
        result << n.second;
    return result;
}

QStringList TSettingsStore::ValueNames(const QString& path) const
{
    const QString p = NormalPath(path);
    // The root holds no values, so the empty path gives none.
    const TStoreSection* s = p.isEmpty() ? nullptr : m_data->Find(p);
    if (!s)
        return {};
    std::vector<const TStoreItem*> items;
    for (const TStoreItem& v : s->Values)
        items.push_back(&v);
    std::sort(items.begin(), items.end(),
              [](const TStoreItem* a, const TStoreItem* b) { return a->Order < b->Order; });
    QStringList result;
    for (const TStoreItem* i : items)
        result << i->Name;
    return result;
}

bool TSettingsStore::ValueExists(const QString& path, const QString& name) const
{
    const QString p = NormalPath(path);
    const TStoreSection* s = p.isEmpty() ? nullptr : m_data->Find(p);
    return s && s->Values.Contains(Fold(name));
}

TStoreValue TSettingsStore::Value(const QString& path, const QString& name) const
{
    const QString p = NormalPath(path);
    const TStoreSection* s = p.isEmpty() ? nullptr : m_data->Find(p);
    if (!s)
        return {};
    const TStoreItem* item = s->Values.Find(Fold(name));
    // A value that is not there reads as a default-constructed TStoreValue.
    return item ? item->Data : TStoreValue();
}

bool TSettingsStore::SetValue(const QString& path, const QString& name, const TStoreValue& value)
{
    const QString p = NormalPath(path);
    TStoreSection* s = p.isEmpty() ? nullptr : m_data->Find(p);
    // Unlike replay in Flush, the key must exist already, and a value of no type is refused.
    if (m_readOnly || value.IsMissing() || !s)
        return false;
    m_data->SetValueIn(*s, name, value);
    m_data->Changes.push_back({TStoreChange::SetValue, p, name, value});
    if (Observer())
        Observer()(p, name);
    return true;
}

bool TSettingsStore::DeleteValue(const QString& path, const QString& name)
{
    const QString p = NormalPath(path);
    TStoreSection* s = p.isEmpty() ? nullptr : m_data->Find(p);
    // Returns false when nothing was removed, so no change is recorded.
    if (m_readOnly || !s || !s->Values.Remove(Fold(name)))
        return false;
    m_data->Changes.push_back({TStoreChange::DeleteValue, p, name, {}});
    return true;
}

void TSettingsStore::SetWriteObserver(TWriteObserver observer)
{
    Observer() = std::move(observer);
}

void TSettingsStore::SetOwnedKeys(const QStringList& paths)
{
    OwnedKeyList() = paths;
}

// ---- strict reads ----------------------------------------------------------

TStoreValue TStoreKey::Require(const QString& name, TStoreType type) const
{
    const TStoreValue v = Value(name);
    // The message names the value and its key, for the caller that catches EStoreError.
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
    // Reinterprets the 32 bits as signed: 0xFFFFFFFF reads as -1.
    return static_cast<std::int32_t>(ReadDWord(name));
}

bool TStoreKey::ReadBool(const QString& name) const
{
    // Any nonzero number reads as true.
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
    // The bytes are little-endian: the loop starts at b[7], so b[0] ends up lowest. 1.0 (bits
    // 0x3FF0000000000000) is stored as 00,00,00,00,00,00,f0,3f.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(b[i]);
    double v;
    // memcpy moves the bits into the double without breaking aliasing rules.
    std::memcpy(&v, &bits, 8);
    return v;
}

bool TStoreKey::WriteDWord(const QString& name, std::uint32_t v)
{
    // Like every write here, it gives false when the key is missing or the store is read-only.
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
    // Same byte order as ReadDouble, least significant byte first, so ReadDouble gives back the
    // same double.
    for (int i = 0; i < 8; ++i)
        b[i] = char((bits >> (8 * i)) & 0xff);
    return WriteBinary(name, b);
}
