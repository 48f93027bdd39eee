// The file types the desktop is told of (resources/desktop): each type's
// content signature is what the program's own writers put at the start of
// its files, and the desktop entry opens the mine models.
#include "model/catalogues/PumpStore.h"
#include "model/files/ImpExpKromvital.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/Mine.h"
#include "model/mine/ReducerChar.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

struct TFileType {
    QStringList Globs;
    QList<QByteArray> Magic; // offset 0 each
};

// A magic string value of shared-mime-info: text with \xHH escapes.
QByteArray Unescape(const QString& value)
{
    QByteArray out;
    const QByteArray in = value.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            out.append(char(in.mid(i + 2, 2).toInt(nullptr, 16)));
            i += 3;
        } else {
            out.append(in[i]);
        }
    }
    return out;
}

QMap<QString, TFileType> ReadTypes()
{
    QFile f(QStringLiteral(TNV_SOURCE_DIR "/resources/desktop/tarnuvelle.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QMap<QString, TFileType> types;
    QString current;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"mime-type") {
            current = a.value(QStringLiteral("type")).toString();
        } else if (xml.name() == u"glob") {
            types[current].Globs << a.value(QStringLiteral("pattern")).toString();
        } else if (xml.name() == u"match") {
            EXPECT_EQ(a.value(QStringLiteral("type")).toString(), "string");
            EXPECT_EQ(a.value(QStringLiteral("offset")).toString(), "0");
            types[current].Magic << Unescape(a.value(QStringLiteral("value")).toString());
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return types;
}

} // namespace

TEST(DesktopFileTypes, SignaturesAreThoseTheProgramWrites)
{
    const QMap<QString, TFileType> types = ReadTypes();

    // Every format version of a mine model, and nothing else.
    const TFileType mine = types.value(QStringLiteral("application/x-tarnuvelle"));
    EXPECT_EQ(mine.Globs, QStringList{"*.tnv"});
    QSet<QByteArray> versions;
    for (const TFormatVersion& v : FormatVersions())
        versions.insert(v.SignatureBytes());
    EXPECT_EQ(QSet<QByteArray>(mine.Magic.begin(), mine.Magic.end()), versions);
    EXPECT_EQ(mine.Magic.size(), FormatVersionCount);

    const TFileType reducer = types.value(QStringLiteral("application/x-tarnuvelle-reducer"));
    EXPECT_EQ(reducer.Globs, QStringList{"*.rdc"});
    EXPECT_EQ(reducer.Magic, QList<QByteArray>{ReducerFileSignature()});

    TPumpStore pump(QStringLiteral("ЦНС 300-120"));
    const TFileType pumps = types.value(QStringLiteral("application/x-tarnuvelle-pump"));
    EXPECT_EQ(pumps.Globs, QStringList{"*.pmp"});
    ASSERT_EQ(pumps.Magic.size(), 1);
    EXPECT_TRUE(pump.FileBytes().startsWith(pumps.Magic[0]));

    TMine empty;
    const TFileType sibling = types.value(QStringLiteral("application/x-kromvital"));
    EXPECT_EQ(sibling.Globs, QStringList{"*.mdf"});
    ASSERT_EQ(sibling.Magic.size(), 1);
    EXPECT_TRUE(SiblingFileBytes(empty).startsWith(sibling.Magic[0]));

    // A colour profile has no header: by its extension only.
    EXPECT_EQ(types.value(QStringLiteral("application/x-tarnuvelle-colors")).Globs, QStringList{"*.cl"});
    EXPECT_EQ(types.size(), 5);
}

// The desktop entry offers to open what the program opens from its command
// line, the mine models, and no other of the types.
TEST(DesktopFileTypes, TheEntryOpensMineModelsOnly)
{
    QFile f(QStringLiteral(TNV_SOURCE_DIR "/resources/desktop/tarnuvelle.desktop.in"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList opened;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (line.startsWith(u"MimeType="))
            opened = line.mid(9).split(u';', Qt::SkipEmptyParts);
    EXPECT_EQ(opened, QStringList{"application/x-tarnuvelle"});
    EXPECT_TRUE(ReadTypes().contains(opened.value(0)));
}
