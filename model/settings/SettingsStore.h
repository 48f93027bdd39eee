#pragma once
// The program's registry: typed values (DWORD, string, binary) in named keys,
// one text file per root key, kept in the order they were created. Reads can
// tell a missing value from one of the wrong type, which the strict settings
// readers rely on.
//
// Files: $XDG_CONFIG_HOME/Brundlex/HKEY_CURRENT_USER.tnvreg for the current
// user, and the first $XDG_CONFIG_DIRS/Brundlex/HKEY_LOCAL_MACHINE.tnvreg for
// the machine-wide keys, which are read-only here. Writes reach the disk
// atomically when the store is flushed or destroyed.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

enum class TStoreType { None, DWord, String, Binary };

struct TStoreValue {
    TStoreType Type = TStoreType::None;
    std::uint32_t DWord = 0;
    QString Text;
    QByteArray Bytes;

    static TStoreValue FromDWord(std::uint32_t v);
    static TStoreValue FromString(const QString& s);
    static TStoreValue FromBinary(const QByteArray& b);
    bool IsMissing() const { return Type == TStoreType::None; }
    friend bool operator==(const TStoreValue&, const TStoreValue&) = default;
};

// A missing value, a value of the wrong type or size, a missing key.
class EStoreError : public std::runtime_error {
public:
    explicit EStoreError(const QString& what);
};

enum class TStoreRoot { CurrentUser, LocalMachine };

// Key paths are written as the registry writes them, "\Software\Brundlex";
// the leading backslash is optional and every path counts from the root.
// Names of keys and values compare without regard to case and keep the case
// they were created with. Stores of one process on the same file share what
// they hold while any of them is open.
class TSettingsStore {
public:
    // The program's deepest key has 6 levels and its longest path 42
    // characters. A file with a deeper or longer key was not written by it
    // and is damaged; such a key cannot be created either.
    static constexpr int MaxKeyDepth = 16;
    static constexpr int MaxKeyPathLength = 255;
    // What the program writes at most: fourteen texts (ten recent files, three
    // folders, the grid font) of up to a path's 4,096 characters, each
    // character six bytes at worst ("\u0001"), about 350 KB, and a few
    // kilobytes of numbers, styles, fonts and layouts. A file over 1 MiB was
    // not written by the program: it is damaged and is not read.
    static constexpr qint64 MaxFileSize = qint64(1) << 20;

    explicit TSettingsStore(TStoreRoot root = TStoreRoot::CurrentUser);
    // A store on any file (tests, tools).
    TSettingsStore(const QString& fileName, bool readOnly);
    ~TSettingsStore();
    TSettingsStore(const TSettingsStore&) = delete;
    TSettingsStore& operator=(const TSettingsStore&) = delete;

    static QString FileFor(TStoreRoot root);
    QString FileName() const;
    bool IsReadOnly() const { return m_readOnly; }
    // The file existed but could not be parsed; it then reads as empty, and a
    // copy of it is kept beside it with ".bad" appended before it is rewritten.
    bool IsDamaged() const;
    // Writes pending changes; false when the file could not be written. When
    // another process wrote the file since it was read, the changes made
    // through the stores are made again on that text.
    bool Flush();

    bool KeyExists(const QString& path) const;
    // Creates the key with every missing parent; false on a read-only store
    // and for a path deeper or longer than the bounds above.
    bool CreateKey(const QString& path);
    // Deletes the key with all its subkeys and values.
    bool DeleteKey(const QString& path);
    QStringList SubKeyNames(const QString& path) const;
    bool HasSubKeys(const QString& path) const { return !SubKeyNames(path).isEmpty(); }

    // Value names in the order the values were created.
    QStringList ValueNames(const QString& path) const;
    bool ValueExists(const QString& path, const QString& name) const;
    TStoreValue Value(const QString& path, const QString& name) const;
    // The key must exist. Overwriting keeps the value's place in the order.
    bool SetValue(const QString& path, const QString& name, const TStoreValue& value);
    bool DeleteValue(const QString& path, const QString& name);

    // Called after every value written by any store of the process.
    using TWriteObserver = std::function<void(const QString& path, const QString& name)>;
    static void SetWriteObserver(TWriteObserver observer);

    // The keys a program owns. Stores of the current user opened while the
    // list is set write back only these keys (with the keys above them), so
    // that what the program does not know is dropped rather than carried
    // from run to run. An empty list writes every key.
    static void SetOwnedKeys(const QStringList& paths);

    // What the stores of one file share; known only to the store itself.
    struct TData;

private:
    std::shared_ptr<TData> m_data;
    QSet<QString> m_owned; // folded paths; empty: every key
    bool m_readOnly = false;
};

// One opened key with strict reads: ReadX throws EStoreError when the value
// is missing or not of the expected type.
class TStoreKey {
public:
    TStoreKey(TSettingsStore& store, const QString& path) : m_store(&store), m_path(path) { }

    const QString& Path() const { return m_path; }
    bool Exists() const { return m_store->KeyExists(m_path); }
    bool Create() { return m_store->CreateKey(m_path); }

    bool ValueExists(const QString& name) const { return m_store->ValueExists(m_path, name); }
    TStoreType ValueType(const QString& name) const { return Value(name).Type; }
    TStoreValue Value(const QString& name) const { return m_store->Value(m_path, name); }
    QStringList ValueNames() const { return m_store->ValueNames(m_path); }

    std::uint32_t ReadDWord(const QString& name) const;
    std::int32_t ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const;
    QString ReadString(const QString& name) const;
    QByteArray ReadBinary(const QString& name) const;
    // A binary value of exactly 8 bytes holding an IEEE double.
    double ReadDouble(const QString& name) const;

    bool WriteDWord(const QString& name, std::uint32_t v);
    bool WriteInteger(const QString& name, std::int32_t v) { return WriteDWord(name, std::uint32_t(v)); }
    bool WriteBool(const QString& name, bool v) { return WriteDWord(name, v ? 1u : 0u); }
    bool WriteString(const QString& name, const QString& v);
    bool WriteBinary(const QString& name, const QByteArray& v);
    bool WriteDouble(const QString& name, double v);
    bool DeleteValue(const QString& name) { return m_store->DeleteValue(m_path, name); }

private:
    TStoreValue Require(const QString& name, TStoreType type) const;

    TSettingsStore* m_store;
    QString m_path;
};
