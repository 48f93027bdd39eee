/*
 * Reads and writes the text file of one pump store. FileBytes builds the whole file in memory: the
 * section line, the name in Windows-1251, the four axis ranges, then blocks of a count, a line of
 * H values and a line of Q values. LoadFromBytes parses that back through TPumpText, a cursor over
 * the bytes. LoadFromFile and SaveToFile wrap these two in the file helpers and turn their read
 * and create errors into EPumpError with the file's name. m_fileName is set after a successful
 * read, write or file move, and decides where FilePath, Rename and DeleteFile act; until then the
 * path comes from the database folder and Name.
 */
#include "model/catalogues/PumpStore.h"

#include "model/base/ByteStream.h"
#include "model/base/Cp1251.h"
#include "model/base/FileErrors.h"
#include "model/base/WholeFile.h"
#include "model/settings/Config.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <vector>

namespace {

const QByteArray kSection = QByteArrayLiteral("[Pump]");
const QByteArray kEol = QByteArrayLiteral("\r\n");

// Numbers are written and read in the C locale whatever the user's is.
QByteArray Field(double value, int decimals)
{
    // Fixed-point with the given decimals, padded on the left to at least seven characters, while
    // a wider number is kept whole: 12.5 with one decimal gives "   12.5", and 123456.789 with
    // three gives "123456.789".
    return QString::number(value, 'f', decimals).rightJustified(7, u' ').toLatin1();
}

// The H and Q values of one block as read, kept apart until the whole file has parsed.
struct TPointBlock {
    std::vector<double> H;
    std::vector<double> Q;
};

// The reader of a text file in the manner of a Pascal text file: whole
// lines for the header, then values separated by any white space.
class TPumpText {
public:
    // Only a reference to the bytes is held, so they must outlive the reader; in LoadFromBytes
    // they are its parameter.
    explicit TPumpText(const QByteArray& bytes) : m_bytes(bytes) { }

    bool AtEnd() const { return m_pos >= m_bytes.size(); }

    // Up to CR LF, LF or CR, which are consumed.
    QByteArray ReadLine()
    {
        const qsizetype from = m_pos;
        while (!AtEnd() && m_bytes[m_pos] != '\r' && m_bytes[m_pos] != '\n')
            ++m_pos;
        const QByteArray line = m_bytes.mid(from, m_pos - from);
        SkipLineEnd();
        return line;
    }

    void SkipLine() { ReadLine(); }

    void SkipBlanks()
    {
        // Every byte up to and including a space counts as blank, so tabs, line ends and other
        // control bytes are all crossed.
        while (!AtEnd() && static_cast<unsigned char>(m_bytes[m_pos]) <= ' ')
            ++m_pos;
    }

    double ReadDouble()
    {
        bool ok = false;
        const double v = Token().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            throw EReadError();
        return v;
    }

    int ReadCount()
    {
        bool ok = false;
        const int n = Token().toInt(&ok, 10);
        // A negative count is refused, and one too large for an int fails toInt, so both throw.
        if (!ok || n < 0)
            throw EReadError();
        return n;
    }

private:
    QByteArray Token()
    {
        SkipBlanks();
        const qsizetype from = m_pos;
        while (!AtEnd() && static_cast<unsigned char>(m_bytes[m_pos]) > ' ')
            ++m_pos;
        // An empty token means the input ran out where a value was expected.
        if (m_pos == from)
            throw EReadError();
        return m_bytes.mid(from, m_pos - from);
    }

    void SkipLineEnd()
    {
        if (AtEnd())
            return;
        // CR LF is taken as one line end, and a lone CR or LF as one too.
        if (m_bytes[m_pos] == '\r') {
            ++m_pos;
            if (!AtEnd() && m_bytes[m_pos] == '\n')
                ++m_pos;
        } else if (m_bytes[m_pos] == '\n') {
            ++m_pos;
        }
    }

    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

EPumpError::EPumpError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

QString PumpDatabaseFolder()
{
    return Config ? Config->DatabaseFolder() : QString();
}

QString JoinPumpPath(const QString& Folder, const QString& FileName)
{
    if (Folder.isEmpty())
        return FileName;
    qsizetype end = Folder.size();
    // Only trailing forward slashes are trimmed: "db//" and "pump.pmp" give "db/pump.pmp".
    while (end > 0 && Folder.at(end - 1) == u'/')
        --end;
    return Folder.left(end) + u'/' + FileName;
}

TPumpStore::TPumpStore(const QString& Name) : Name(Name) { }

QString TPumpStore::FilePath() const
{
    // Once a path is recorded it wins over Name, so changing Name alone does not change where the
    // store is written.
    if (!m_fileName.isEmpty())
        return m_fileName;
    return JoinPumpPath(PumpDatabaseFolder(), Name + PumpFileExtension());
}

QByteArray TPumpStore::FileBytes() const
{
    QByteArray out;
    out += kSection + kEol;
    out += StringToCp1251(Name) + kEol;
    // Ranges keep one decimal, so 12.34 is written, and read back, as 12.3.
    out += Field(MinQ, 1) + ' ' + Field(MaxQ, 1) + ' ' + Field(MinH, 1) + ' ' + Field(MaxH, 1) + kEol;
    const auto& points = Points.Points();
    // Blocks the reader's limit can take; an empty store still writes its
    // (empty) block.
    std::size_t from = 0;
    // With 250 points this writes blocks of 99, 99 and 52.
    do {
        const std::size_t to = std::min(points.size(), from + std::size_t(PointsPerBlock));
        out += QByteArray::number(qulonglong(to - from)) + kEol;
        // Each value is followed by a space, so a value line ends with a space before CR LF.
        for (std::size_t i = from; i < to; ++i)
            out += Field(points[i].H, 3) + ' ';
        out += kEol;
        for (std::size_t i = from; i < to; ++i)
            out += Field(points[i].Q, 3) + ' ';
        out += kEol;
        from = to;
    } while (from < points.size());
    return out;
}

void TPumpStore::LoadFromBytes(const QByteArray& Bytes)
{
    TPumpText text(Bytes);
    // The section line must match exactly, with nothing after it on the line.
    if (text.ReadLine() != kSection)
        throw EReadError();
    const QString name = Cp1251ToString(text.ReadLine()).trimmed();
    double range[4];
    for (double& v : range)
        v = text.ReadDouble();
    // Drops the rest of the range line, so anything after the four numbers on it is ignored.
    text.SkipLine();
    // Everything is read before anything is taken, and nothing is reserved
    // from a count: a count far beyond the file ends in the read error.
    std::vector<TPointBlock> blocks;
    for (;;) {
        // Blank space after the last block ends the loop instead of failing as a missing count.
        text.SkipBlanks();
        if (text.AtEnd())
            break;
        const int n = text.ReadCount();
        TPointBlock block;
        for (int i = 0; i < n; ++i)
            block.H.push_back(text.ReadDouble());
        for (int i = 0; i < n; ++i)
            block.Q.push_back(text.ReadDouble());
        // Drops the rest of the last Q line; values of a block may still span several lines, since
        // tokens are separated by any white space.
        text.SkipLine();
        blocks.push_back(std::move(block));
    }

    Name = name;
    MinQ = range[0];
    MaxQ = range[1];
    MinH = range[2];
    MaxH = range[3];
    // Points are added to those the list already holds, each stored as Q then H.
    for (const TPointBlock& block : blocks) {
        Points.BeginUpdate();
        for (std::size_t i = 0; i < block.Q.size(); ++i)
            Points.Add({block.Q[i], block.H[i]});
        Points.EndUpdate();
    }
}

void TPumpStore::LoadFromFile(const QString& FileName)
{
    // A missing file gets its own message before any open is tried.
    if (!QFileInfo::exists(FileName))
        throw EPumpError(QStringLiteral("Отсутствует файл ") + FileName);
    try {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EReadError();
        LoadFromBytes(ReadWholeFile(file, MaxFileSize));
    } catch (const EReadError&) {
        throw EPumpError(QStringLiteral("Ошибка при чтении файла ") + FileName);
    }
    // Recorded only after the whole read succeeded, so a failed load keeps the previous path.
    m_fileName = FileName;
}

void TPumpStore::SaveToFile()
{
    SaveToFile(FilePath());
}

void TPumpStore::SaveToFile(const QString& FileName)
{
    try {
        // Only EFCreateError becomes EPumpError, and its message carries the full file name.
        SaveWholeFile(FileName, FileBytes());
    } catch (const EFCreateError&) {
        throw EPumpError(QStringLiteral("Ошибка при записи файла ") + FullFileName(FileName));
    }
    m_fileName = FileName;
}

bool TPumpStore::Rename(const QString& NewName)
{
    if (NewName == Name)
        return true;
    // Taken before Name changes, since FilePath depends on Name for a store without a recorded
    // path.
    const QString old = FilePath();
    // The folder of the recorded file keeps its trailing slash, which JoinPumpPath trims:
    // "/db/a.pmp" renamed to "b" targets "/db/b.pmp", while a path with no slash gives the bare
    // "b.pmp".
    const QString folder =
        m_fileName.isEmpty() ? PumpDatabaseFolder() : m_fileName.left(m_fileName.lastIndexOf(u'/') + 1);
    const QString target = JoinPumpPath(folder, NewName + PumpFileExtension());
    const QFileInfo info(old);
    // A dangling symbolic link is moved as well, although exists() is false for it.
    if (info.exists() || info.isSymLink()) {
        if (!QFile::rename(old, target))
            return false;
        m_fileName = target;
    }
    Name = NewName;
    return true;
}

bool TPumpStore::DeleteFile() const
{
    const QString path = FilePath();
    const QFileInfo info(path);
    // Nothing on disk counts as already deleted.
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}
