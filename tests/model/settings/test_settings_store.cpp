/*
 * Tests a settings store that keeps keys and typed values in a text file and reads it back. Each
 * test first makes a TStoreDirs; its UserFile() is the file that a default-constructed
 * TSettingsStore reads and flushes. The tests check several behaviours: lookup ignores case, and
 * value names keep the order they were written in; damaged, oversized or too-deep files read as
 * empty and are kept aside with a ".bad" suffix. They also check that stores on one file share
 * their contents, and that the owned-keys filter and a flush merge onto text another process wrote
 * in the meantime.
 */
#include "model/settings/SettingsStore.h"

#include "tests/support/HangBound.h"
#include "tests/support/StoreDirs.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// A path may be given with or without its leading backslash; the file records it without one, as
// the expected section header in the first test shows.
const QString kKey = QStringLiteral("\\Software\\Brundlex\\Tarnuvelle\\1.0");

TEST(SettingsStore, KeepsTypesOrderAndKeysAcrossAFile)
{
    TStoreDirs dirs;
    {
        TSettingsStore store;
        TStoreKey key(store, kKey + QStringLiteral("\\Files"));
        // Writing a value into a key that has not been created fails, so Create() must come first.
        EXPECT_FALSE(key.WriteString(QStringLiteral("0"), QStringLiteral("x"))) << "key must exist";
        ASSERT_TRUE(key.Create());
        ASSERT_TRUE(TStoreKey(store, kKey + QStringLiteral("\\Empty")).Create());
        // The value holds a quote, a backslash, a newline and non-ASCII text, and all of them must
        // be escaped in the file and survive a read back.
        EXPECT_TRUE(key.WriteString(QStringLiteral("z"), QStringLiteral("/tmp/\"q\"\\a\nb ф")));
        EXPECT_TRUE(key.WriteDWord(QStringLiteral("b"), 0xFFFFFFFFu));
        EXPECT_TRUE(key.WriteBinary(QStringLiteral("a"), QByteArray("\x00\x01\xff", 3)));
        EXPECT_TRUE(key.WriteBinary(QStringLiteral("e"), QByteArray()));
        // "B" differs from "b" only in case, so it overwrites b's value: the list of names keeps
        // the first spelling "b" in its old place and gains no fifth entry, while the file shows
        // 7.
        EXPECT_TRUE(key.WriteDWord(QStringLiteral("B"), 7));  // same value, other case
        // Value names come back in the order they were written, not sorted.
        EXPECT_EQ(key.ValueNames(), (QStringList{"z", "b", "a", "e"}));
        EXPECT_TRUE(store.Flush());
    }
    // The expected text shows each type's form: a dword as eight hex digits, binary as
    // comma-separated hex bytes, and empty binary as a bare "hex:".
    const QByteArray text = TStoreDirs::ReadText(dirs.UserFile());
    EXPECT_TRUE(text.contains("\"z\"=\"/tmp/\\\"q\\\"\\\\a\\nb ф\"\n\"b\"=dword:00000007\n\"a\"=hex:00,01,ff\n\"e\"=hex:\n"))
        << text.constData();
    // A key with no values is still written as a section of its own.
    EXPECT_TRUE(text.contains("[Software\\Brundlex\\Tarnuvelle\\1.0\\Empty]"));

    // The same text under another name is parsed from the disk, not from a cache.
    const QString copy = dirs.Home() + QStringLiteral("/copy.tnvreg");
    TStoreDirs::WriteText(copy, text);
    TSettingsStore again(copy, true);
    // The upper-cased path and the lower-case "files" still find the key, because key lookup
    // ignores case.
    TStoreKey key(again, kKey.toUpper() + QStringLiteral("\\files"));
    EXPECT_EQ(key.ValueNames(), (QStringList{"z", "b", "a", "e"}));
    // "Z" finds the value written as "z", so value lookup ignores case as well.
    EXPECT_EQ(key.ReadString(QStringLiteral("Z")), QStringLiteral("/tmp/\"q\"\\a\nb ф"));
    EXPECT_EQ(key.ReadDWord(QStringLiteral("b")), 7u);
    EXPECT_EQ(key.ReadBinary(QStringLiteral("a")), QByteArray("\x00\x01\xff", 3));
    EXPECT_TRUE(again.KeyExists(kKey + QStringLiteral("\\Empty")));
    // A parent of a created key exists even though it was never created itself.
    EXPECT_TRUE(again.KeyExists(QStringLiteral("Software")));
    // Subkey names come back sorted: "Files" was created before "Empty" but is listed after it,
    // unlike value names.
    EXPECT_EQ(again.SubKeyNames(kKey), (QStringList{"Empty", "Files"}));
    EXPECT_FALSE(again.IsDamaged());
}

// A write that fails on the disk (here a file-size limit, which stops root
// too) must not replace the old file with a cut one.
TEST(SettingsStore, FailedFlushKeepsTheOldFile)
{
    TStoreDirs dirs;
    {
        TSettingsStore store;
        TStoreKey key(store, kKey);
        ASSERT_TRUE(key.Create());
        ASSERT_TRUE(key.WriteString(QStringLiteral("Small"), QStringLiteral("x")));
        ASSERT_TRUE(store.Flush());
    }
    const QByteArray old = TStoreDirs::ReadText(dirs.UserFile());
    ASSERT_FALSE(old.isEmpty());

    rlimit saved {};
    // The current limit is saved so that it can be restored once the failing flush is done.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // test process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    bool flushed = true;
    {
        TSettingsStore store;
        TStoreKey key(store, kKey);
        // A value of 5000 characters makes the file larger than the 2000-byte limit set below.
        ASSERT_TRUE(key.WriteString(QStringLiteral("Big"), QString(5000, QLatin1Char('a'))));
        rlimit small = saved;
        // Only the soft limit is lowered, so the saved limit can be put back without privilege.
        small.rlim_cur = 2000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        flushed = store.Flush();
        // The limit is lifted before the scope ends because the store's destructor may try to
        // write again.
        setrlimit(RLIMIT_FSIZE, &saved);
        // Whatever the destructor tries again now succeeds with the limit lifted;
        // what matters is that the failed attempt left the old file.
        EXPECT_EQ(TStoreDirs::ReadText(dirs.UserFile()), old);
    }
    std::signal(SIGXFSZ, oldHandler);
    // The check on the result waits until the signal handler has been restored.
    EXPECT_FALSE(flushed);
}

TEST(SettingsStore, StrictReadsTellMissingFromWrongType)
{
    TStoreDirs dirs;
    TSettingsStore store;
    TStoreKey key(store, kKey);
    ASSERT_TRUE(key.Create());
    // The write results are ignored here; the reads below check what was stored.
    key.WriteString(QStringLiteral("s"), QStringLiteral("1"));
    key.WriteDouble(QStringLiteral("d"), 1.05);
    key.WriteBinary(QStringLiteral("d7"), QByteArray(7, '\0'));
    key.WriteDWord(QStringLiteral("w"), 1);
    EXPECT_DOUBLE_EQ(key.ReadDouble(QStringLiteral("d")), 1.05);
    // Asking for the type of a missing value gives None and does not throw, unlike the strict
    // reads.
    EXPECT_EQ(key.ValueType(QStringLiteral("missing")), TStoreType::None);
    EXPECT_THROW(key.ReadDWord(QStringLiteral("missing")), EStoreError);
    EXPECT_THROW(key.ReadBool(QStringLiteral("s")), EStoreError);
    // A seven-byte binary value is not accepted as a double.
    EXPECT_THROW(key.ReadDouble(QStringLiteral("d7")), EStoreError);
    // A dword is not read as a double either, so no conversion is made between number types.
    EXPECT_THROW(key.ReadDouble(QStringLiteral("w")), EStoreError);
    EXPECT_THROW(key.ReadString(QStringLiteral("w")), EStoreError);
    // ReadBool accepts a dword, while a string holding "1" is refused above.
    EXPECT_TRUE(key.ReadBool(QStringLiteral("w")));
}

TEST(SettingsStore, DeleteKeyTakesSubkeysAndValuesOnly)
{
    TStoreDirs dirs;
    TSettingsStore store;
    // The siblings "B-x" and "BC" begin with the same text as "B", so they show that deletion
    // matches whole path components rather than a string prefix.
    for (const char* k : {"\\A\\B", "\\A\\B\\C", "\\A\\B-x", "\\A\\BC"}) {
        TStoreKey key(store, QString::fromLatin1(k));
        key.Create();
        key.WriteDWord(QStringLiteral("v"), 1);
    }
    // The path is given in lower case, and the deletion still matches the key regardless of case.
    EXPECT_TRUE(store.DeleteKey(QStringLiteral("\\a\\b")));
    EXPECT_FALSE(store.KeyExists(QStringLiteral("\\A\\B")));
    EXPECT_FALSE(store.KeyExists(QStringLiteral("\\A\\B\\C")));
    EXPECT_FALSE(store.ValueExists(QStringLiteral("\\A\\B\\C"), QStringLiteral("v")));
    EXPECT_TRUE(store.ValueExists(QStringLiteral("\\A\\B-x"), QStringLiteral("v")));
    EXPECT_TRUE(store.ValueExists(QStringLiteral("\\A\\BC"), QStringLiteral("v")));
    EXPECT_EQ(store.SubKeyNames(QStringLiteral("\\A")), (QStringList{"B-x", "BC"}));
    // Deleting a key that no longer exists returns false.
    EXPECT_FALSE(store.DeleteKey(QStringLiteral("\\A\\B")));
}

TEST(SettingsStore, DamagedFilesReadAsEmptyAndAreKeptAside)
{
    // Each text is broken in a different way, and each must be treated as damaged as a whole, not
    // read in part.
    const char* bad[] = {
        "garbage\n",
        "Tarnuvelle settings 1\n\"v\"=dword:00000001\n",               // value before a key
        "Tarnuvelle settings 1\n[A]\n\"v\"=dword:1\n",                  // short dword
        "Tarnuvelle settings 1\n[A]\n\"v\"=hex:0,1\n",                  // bad bytes
        "Tarnuvelle settings 1\n[A]\n\"v\"=\"open\n",                   // unterminated
        "Tarnuvelle settings 1\n[A]\n\"v\"=dword:00000001\n\"V\"=\"x\"\n",  // duplicate
        "Tarnuvelle settings 1\n[A\\\\B]\n",                            // empty component
    };
    for (const char* text : bad) {
        // A fresh TStoreDirs for each case keeps one case's ".bad" copy from showing up in the
        // next.
        TStoreDirs dirs;
        TStoreDirs::WriteText(dirs.UserFile(), text);
        TSettingsStore store;
        EXPECT_TRUE(store.IsDamaged()) << text;
        EXPECT_TRUE(store.SubKeyNames(QString()).isEmpty()) << text;
        // The damaged file is kept, byte for byte, under the same name with ".bad" added.
        EXPECT_EQ(TStoreDirs::ReadText(dirs.UserFile() + ".bad"), QByteArray(text));
    }
    TStoreDirs dirs;
    // An empty file is not damage: it reads as a store with no keys.
    TStoreDirs::WriteText(dirs.UserFile(), "");
    EXPECT_FALSE(TSettingsStore().IsDamaged());
}

// A file larger than the program ever writes is damage, refused before it
// is read.
TEST(SettingsStore, AFileLargerThanTheProgramWritesIsDamage)
{
    TStoreDirs dirs;
    TStoreDirs::WriteText(dirs.UserFile(), "Tarnuvelle settings 1\n[A]\n\"v\"=dword:00000001\n");
    {
        QFile grown(dirs.UserFile());
        // The file is padded to one byte past MaxFileSize, so only its size can make the store
        // refuse it.
        ASSERT_TRUE(grown.resize(TSettingsStore::MaxFileSize + 1));
    }
    TSettingsStore store;
    EXPECT_TRUE(store.IsDamaged());
    EXPECT_TRUE(store.SubKeyNames(QString()).isEmpty());
}

namespace {

// A sanitizer's shadow and guard bytes hide what the store itself takes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Resident bytes now and at the peak, from /proc; -1 where unknown.
std::pair<qint64, qint64> ResidentNowAndPeak()
{
    // Each value stays -1 if /proc cannot be read or the line is absent.
    qint64 now = -1, peak = -1;
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                now = line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
    return {now, peak};
}

} // namespace

// A file at the bound made of small keys, each with one value, is read whole
// in time and memory that follow its size: a few tens of bytes of heap per
// byte of file, not kilobytes per key.
TEST(SettingsStore, ABigFileOfSmallKeysIsReadInProportionToItsSize)
{
    TStoreDirs dirs;
    QByteArray text = "Tarnuvelle settings 1\n";
    int keys = 0;
    // Keys are added until the next one would push the text past MaxFileSize, so the file ends up
    // as close to the bound as whole keys allow.
    for (;; ++keys) {
        const QByteArray key = "[Software\\Brundlex\\Tarnuvelle\\1.0\\" + QByteArray::number(keys) +
                               "]\n\"v\"=dword:00000001\n";
        if (text.size() + key.size() > TSettingsStore::MaxFileSize)
            break;
        text += key;
    }
    TStoreDirs::WriteText(dirs.UserFile(), text);
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs resets the peak resident size (VmHWM), so the peak measured
    // afterwards belongs to this read alone.
    const bool peakReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1 && reset.flush();
    const qint64 before = ResidentNowAndPeak().first;
    QElapsedTimer timer;
    timer.start();
    {
        TSettingsStore store;
        ASSERT_FALSE(store.IsDamaged());
        // Every generated key must be found, and the last one must hold its value.
        EXPECT_EQ(store.SubKeyNames(QStringLiteral("\\Software\\Brundlex\\Tarnuvelle\\1.0")).size(), keys);
        EXPECT_EQ(TStoreKey(store, QStringLiteral("\\Software\\Brundlex\\Tarnuvelle\\1.0\\%1").arg(keys - 1))
                      .ReadDWord(QStringLiteral("v")),
                  1u);
    }
    EXPECT_LT(timer.elapsed(), HangBoundMs); // only a hang
    const qint64 peak = ResidentNowAndPeak().second;
    // Memory is checked only when both readings are known, the peak was reset, and no sanitizer is
    // inflating the figures.
    if (!kSanitized && peakReset && before > 0 && peak > 0) {
        // The growth allowed is 40 bytes of peak memory for each byte of the file bound.
        EXPECT_LT(peak - before, 40 * TSettingsStore::MaxFileSize) << keys << " keys";
    }
}

TEST(SettingsStore, MachineStoreIsReadOnlyAndFoundAlongTheConfigDirs)
{
    TStoreDirs dirs;
    QTemporaryDir first;
    // The first directory in XDG_CONFIG_DIRS is empty, so the file must be found in the second
    // one.
    qputenv("XDG_CONFIG_DIRS", (first.path() + ":" + dirs.Machine()).toLocal8Bit());
    TStoreDirs::WriteText(dirs.MachineFile(),
                          "Tarnuvelle settings 1\n; shared\n[SOFTWARE\\Brundlex\\CommonPath]\n"
                          "\"DBWaterPumps\"=\"/srv/db\"\n");
    // The store for the LocalMachine root opens read-only, so it refuses every write and deletion.
    TSettingsStore machine(TStoreRoot::LocalMachine);
    EXPECT_TRUE(machine.IsReadOnly());
    TStoreKey key(machine, QStringLiteral("\\SOFTWARE\\Brundlex\\CommonPath"));
    EXPECT_EQ(key.ReadString(QStringLiteral("DBWaterPumps")), QStringLiteral("/srv/db"));
    EXPECT_FALSE(key.WriteString(QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_FALSE(machine.DeleteKey(QStringLiteral("\\SOFTWARE")));
}

// A key path of `depth` one-letter levels.
QByteArray DeepPath(int depth)
{
    QByteArray path;
    path.reserve(2 * depth);
    // Levels are joined by backslashes, giving 2*depth-1 bytes; for example, depth 3 gives
    // "a\a\a".
    for (int i = 0; i < depth; ++i)
        path += i ? "\\a" : "a";
    return path;
}

// One such key with a value, as a hostile file holds it.
QByteArray DeepKeyFile(int depth)
{
    return "Tarnuvelle settings 1\n[" + DeepPath(depth) + "]\n\"v\"=dword:00000001\n";
}

TEST(SettingsStore, AKeyDeeperOrLongerThanTheProgramWritesIsDamage)
{
    TStoreDirs dirs;
    // 16000 levels make a path of 31999 bytes, far deeper and longer than the bounds.
    const QByteArray hostile = DeepKeyFile(16000);
    ASSERT_GE(hostile.size(), 32000);
    TStoreDirs::WriteText(dirs.UserFile(), hostile);
    QElapsedTimer clock;
    clock.start();
    {
        TSettingsStore store;
        EXPECT_TRUE(store.IsDamaged());
        EXPECT_TRUE(store.SubKeyNames(QString()).isEmpty());
        TStoreKey key(store, kKey);
        // A store that found damage can still create keys and write, and doing so replaces the
        // file once the bad copy has been kept aside.
        ASSERT_TRUE(key.Create());
        ASSERT_TRUE(key.WriteDWord(QStringLiteral("n"), 1));
    }
    EXPECT_LT(clock.elapsed(), HangBoundMs);
    EXPECT_EQ(TStoreDirs::ReadText(dirs.UserFile() + ".bad"), hostile);
    // The rewritten file holds what was written, nothing of the deep key.
    const QByteArray rewritten = TStoreDirs::ReadText(dirs.UserFile());
    // The new file holds only the key written here, so it stays small.
    EXPECT_LT(rewritten.size(), 200) << rewritten.constData();
    EXPECT_FALSE(TSettingsStore().IsDamaged());

    // The cases sit on each bound and one step past it: a path of exactly MaxKeyDepth levels or
    // MaxKeyPathLength bytes is accepted, while one more level or byte is damage.
    const QByteArray deepest = DeepPath(TSettingsStore::MaxKeyDepth);
    const QByteArray longest(TSettingsStore::MaxKeyPathLength, 'b');
    const struct {
        QByteArray path;
        bool damaged;
    } cases[] = {
        {deepest, false},
        {deepest + "\\a", true},
        {longest, false},
        {longest + "b", true},
        {"Software\\" + longest.mid(9), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.size());
        TStoreDirs each;
        TStoreDirs::WriteText(each.UserFile(), "Tarnuvelle settings 1\n[" + c.path + "]\n");
        TSettingsStore store;
        EXPECT_EQ(store.IsDamaged(), c.damaged);
        EXPECT_EQ(store.KeyExists(QString::fromLatin1(c.path)), !c.damaged);
        // What cannot be read back cannot be made either.
        TSettingsStore other(each.Home() + "/other.tnvreg", false);
        EXPECT_EQ(other.CreateKey(QString::fromLatin1(c.path)), !c.damaged);
    }
}

TEST(SettingsStore, StoresOnOneFileShareWhatTheyHold)
{
    TStoreDirs dirs;
    TSettingsStore first;
    ASSERT_TRUE(TStoreKey(first, kKey).Create());
    {
        // A second store on the same file already sees the key the first store created but has not
        // flushed.
        TSettingsStore second;
        EXPECT_TRUE(second.KeyExists(kKey));
        EXPECT_TRUE(TStoreKey(second, kKey).WriteDWord(QStringLiteral("n"), 5));
    }
    // The value written through the second store can be read through the first one.
    EXPECT_EQ(TStoreKey(first, kKey).ReadDWord(QStringLiteral("n")), 5u);
    // The file already holds the value while the first store is still alive.
    EXPECT_TRUE(TStoreDirs::ReadText(dirs.UserFile()).contains("\"n\"=dword:00000005\n"));
}

TEST(SettingsStore, OnlyOwnedKeysAreWrittenBack)
{
    TStoreDirs dirs;
    TStoreDirs::WriteText(dirs.UserFile(), "Tarnuvelle settings 1\n"
                                           "[Other]\n\"x\"=dword:00000001\n"
                                           "[A]\n\"top\"=dword:00000002\n"
                                           "[A\\Junk]\n"
                                           "[A\\B\\Deeper]\n\"y\"=\"z\"\n");
    // The owned keys are global state, given here with and without a leading backslash; they are
    // cleared below so that later tests are not affected.
    TSettingsStore::SetOwnedKeys({QStringLiteral("\\A\\B"), QStringLiteral("A\\C")});
    {
        TSettingsStore store;
        EXPECT_TRUE(TStoreKey(store, QStringLiteral("\\a\\b")).WriteDWord(QStringLiteral("v"), 3));
        TStoreKey c(store, QStringLiteral("\\A\\C"));
        ASSERT_TRUE(c.Create());
        EXPECT_TRUE(c.WriteString(QStringLiteral("s"), QStringLiteral("t")));
        // A store on a file named by the caller writes all it holds.
        TSettingsStore named(dirs.Home() + "/named.tnvreg", false);
        TStoreKey(named, QStringLiteral("\\Other")).Create();
    }
    TSettingsStore::SetOwnedKeys({});
    TSettingsStore again(dirs.UserFile(), true);
    // "Other" is not under an owned key, so the rewritten file drops it.
    EXPECT_EQ(again.SubKeyNames(QString()), QStringList{"A"});
    // "Junk" is dropped as well, while A's own value "top" is kept.
    EXPECT_EQ(again.SubKeyNames(QStringLiteral("\\A")), (QStringList{"B", "C"}));
    EXPECT_EQ(again.Value(QStringLiteral("\\A"), QStringLiteral("top")), TStoreValue::FromDWord(2));
    EXPECT_EQ(again.Value(QStringLiteral("\\A\\B"), QStringLiteral("v")), TStoreValue::FromDWord(3));
    EXPECT_EQ(again.Value(QStringLiteral("\\A\\C"), QStringLiteral("s")), TStoreValue::FromString("t"));
    EXPECT_TRUE(TSettingsStore(dirs.Home() + "/named.tnvreg", true).KeyExists(QStringLiteral("\\Other")));
}

// Another running copy of the program wrote the file after this store read
// it: the flush makes this store's changes on that text.
TEST(SettingsStore, ChangesGoOntoWhatAnotherProcessWroteMeanwhile)
{
    TStoreDirs dirs;
    // The store reads this text, then the file is replaced before the flush.
    TStoreDirs::WriteText(dirs.UserFile(), "Tarnuvelle settings 1\n[A]\n\"kept\"=dword:00000001\n[Gone]\n");
    TSettingsStore store;
    TStoreKey a(store, QStringLiteral("\\A"));
    EXPECT_TRUE(a.WriteDWord(QStringLiteral("mine"), 2));
    // The deletion is recorded so that the flush can apply it even to text that still holds the
    // key.
    EXPECT_TRUE(store.DeleteKey(QStringLiteral("\\Gone")));
    TStoreDirs::WriteText(dirs.UserFile(), "Tarnuvelle settings 1\n[A]\n\"theirs\"=dword:00000003\n[Gone]\n[B]\n");
    ASSERT_TRUE(store.Flush());
    const QByteArray text = TStoreDirs::ReadText(dirs.UserFile());
    // This store's value is added after the value the other process wrote in the same key.
    EXPECT_TRUE(text.contains("[A]\n\"theirs\"=dword:00000003\n\"mine\"=dword:00000002\n")) << text.constData();
    // "kept" was only in the text this store first read, so the flush does not bring it back.
    EXPECT_FALSE(text.contains("kept")) << "the other copy's text holds no longer";
    EXPECT_TRUE(text.contains("[B]\n"));
    EXPECT_FALSE(text.contains("[Gone]"));
    // After the flush the store holds the other process's value too.
    EXPECT_EQ(a.ReadDWord(QStringLiteral("theirs")), 3u);
}

} // namespace
