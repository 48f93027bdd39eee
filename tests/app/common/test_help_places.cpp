// Every help context the windows carry has its place in the help, and the
// help's pages hold together: the anchors the program opens, the links
// between the pages, the pictures and the contents.
#include "app/common/Help.h"
#include "app/common/HelpPlaces.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The source tree's root as the build gives it in TNV_SOURCE_DIR. Both the scanned sources and the
// help pages are read from there, not from the installed program.
const QString SourceDir = QStringLiteral(TNV_SOURCE_DIR);

QString HelpFolder()
{
    return SourceDir + QStringLiteral("/resources/help");
}

// A missing or unreadable file gives an empty string, so scanning it finds nothing instead of
// failing.
QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The help contexts written in the sources of the windows, with the lines
// that mention a help context and a number in a form not read here.
struct TSourceContexts {
    // Maps each context number to the "path:line" places that use it. Unread lists lines that
    // mention a help context with a number in no form the scan reads, and named uses that the
    // registry does not define.
    QMap<int, QStringList> Contexts; // context -> where
    QStringList Unread;
};

// Reads every .cpp and .h file under the listed top folders, line by line. It collects the numbers
// each known form captures and resolves HelpContexts::Name through the constants in the registry
// header. Lines that mention helpcontext with a number from 1 up but match no form go to Unread.
TSourceContexts ScanSources()
{
    // The names of the registry's own contexts, as the windows use them.
    QMap<QString, int> named;
    const QString registry = ReadText(SourceDir + QStringLiteral("/app/common/HelpPlaces.h"));
    // The registry's names come from its "constexpr int Name = N;" lines.
    static const QRegularExpression namedContext(QStringLiteral("constexpr int (\\w+) = (\\d+);"));
    for (auto m = namedContext.globalMatch(registry); m.hasNext();) {
        const auto match = m.next();
        named.insert(match.captured(1), match.captured(2).toInt());
    }

    // Each form's first capture holds one or more numbers, which number then splits. For example,
    // "{33, 34, 35}" notes 33, 34 and 35. Its \b bounds keep digits inside names such as H-group
    // identifiers out.
    static const QList<QRegularExpression> forms = {
        // static constexpr int HelpContext = 66; kHelpContext, SeamsHelpContext ...
        QRegularExpression(QStringLiteral("\\w*HelpContext\\s*=\\s*(\\d+)")),
        // PageHelpContexts[3] = {33, 34, 35}
        QRegularExpression(QStringLiteral("\\w*HelpContexts\\s*\\[\\d*\\]\\s*=\\s*\\{([\\d,\\s]+)\\}")),
        // the frame's action groups: constexpr int HFile = 4, HEdit = 5, ...
        QRegularExpression(QStringLiteral("constexpr int ((?:H[A-Z]\\w* = \\d+(?:, )?)+);")),
        // the frame's menus: menu(nullptr, "&Файл", "mnuFile", 4)
        QRegularExpression(QStringLiteral("\"mnu\\w+\",\\s*(\\d+)\\)")),
        // literal contexts on a widget
        QRegularExpression(QStringLiteral("SetHelpContext\\([^,()]+,\\s*(\\d+)\\)")),
        QRegularExpression(QStringLiteral("setProperty\\(\"helpContext\",\\s*(\\d+)\\)")),
    };
    // A table of looks with a help context each: {"caption", 112}
    static const QRegularExpression tableRow(QStringLiteral("\\{\"[^\"]*\",\\s*(\\d+)\\}"));
    // A HelpContexts::Name that the registry lacks is listed in Unread rather than noted.
    static const QRegularExpression namedUse(QStringLiteral("HelpContexts::(\\w+)"));
    static const QRegularExpression number(QStringLiteral("\\b\\d+\\b"));
    // A number that does not start with 0, so a line whose only number is 0 is not reported as
    // unread.
    static const QRegularExpression context(QStringLiteral("\\b[1-9]\\d*\\b"));
    static const QRegularExpression mentions(QStringLiteral("helpcontext"),
                                             QRegularExpression::CaseInsensitiveOption);

    TSourceContexts found;
    // Zero and negative numbers are dropped because 0 means no context. "HelpContext = 0" counts
    // as read, but nothing is noted for it.
    auto note = [&](int context, const QString& where) {
        if (context > 0)
            found.Contexts[context] << where;
    };
    for (const char* folder : {"app", "editors", "schema2d", "schema3d", "printing", "program"}) {
        QDirIterator it(SourceDir + u'/' + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The registry's own files are skipped, so its table of places does not count as a use
            // of every context.
            if (path.contains(QStringLiteral("/app/common/HelpPlaces.")))
                continue;
            const QString text = ReadText(path);
            // A {"caption", n} row counts as a context only in files that declare an int
            // HelpContext field, that is, files holding such a table.
            const bool hasTable = text.contains(QStringLiteral("int HelpContext;"));
            const QStringList lines = text.split(u'\n');
            for (int i = 0; i < lines.size(); ++i) {
                const QString& line = lines[i];
                // The place is the path relative to the source root plus a line number counted
                // from 1.
                const QString where = QDir(SourceDir).relativeFilePath(path) + u':' + QString::number(i + 1);
                bool read = false;
                for (const QRegularExpression& form : forms)
                    for (auto m = form.globalMatch(line); m.hasNext();) {
                        read = true;
                        for (auto n = number.globalMatch(m.next().captured(1)); n.hasNext();)
                            note(n.next().captured().toInt(), where);
                    }
                for (auto m = namedUse.globalMatch(line); m.hasNext();) {
                    const QString name = m.next().captured(1);
                    read = true;
                    if (named.contains(name))
                        note(named[name], where);
                    else
                        found.Unread << where + QStringLiteral(": no context named ") + name;
                }
                if (hasTable)
                    for (auto m = tableRow.globalMatch(line); m.hasNext();) {
                        read = true;
                        note(m.next().captured(1).toInt(), where);
                    }
                // A line is unread only if no form matched it, it mentions helpcontext in any
                // letter case, it holds a number from 1 up, and it is not a // comment.
                if (!read && mentions.match(line).hasMatch() && context.match(line).hasMatch() &&
                    !line.trimmed().startsWith(QStringLiteral("//")))
                    found.Unread << where + QStringLiteral(": ") + line.trimmed();
            }
        }
    }
    return found;
}

TEST(HelpPlaces, EveryContextOfTheWindowsHasAPlaceAndNoPlaceIsLeftOver)
{
    // The sources and the registry must match both ways, and a fixed set of contexts, one or more
    // from each kind of window, must turn up in the sources.
    const TSourceContexts sources = ScanSources();
    EXPECT_TRUE(sources.Unread.isEmpty()) << sources.Unread.join(u'\n').toStdString();
    // An empty scan, as from a wrong source root, stops the test here instead of failing every
    // registry entry below.
    ASSERT_FALSE(sources.Contexts.isEmpty());

    QSet<int> registry;
    for (const THelpPlace& place : HelpPlaces())
        registry.insert(place.Context);
    for (auto it = sources.Contexts.cbegin(); it != sources.Contexts.cend(); ++it)
        EXPECT_TRUE(registry.contains(it.key()))
            << "context " << it.key() << " has no place: " << it.value().join(u' ').toStdString();
    for (const int context : registry)
        EXPECT_TRUE(sources.Contexts.contains(context))
            << "the place of context " << context << " is used by none";
    // The frame's, the menus', the editors', the schema's, the 3D window's and the print dialogs'.
    for (const int context : {14, 4, 10, 28, 33, 35, 56, 66, 102, 88, 131, 87, 115, 120, 177, 180})
        EXPECT_TRUE(sources.Contexts.contains(context)) << context;
}

// A context maps to its page under /Help/ with a context-N fragment. Both 0 and the unknown 99999
// fall back to index.html; 0 gets no fragment, while 99999 keeps context-99999.
TEST(HelpPlaces, EachContextOpensItsWindowsPageAtItsAnchor)
{
    const struct {
        int Context;
        const char* Page;
    } cases[] = {{14, "frame.html"},  {4, "menus.html"},    {28, "settings.html"}, {34, "settings.html"},
                 {66, "device.html"}, {88, "schema.html"},  {131, "scene3d.html"}, {177, "print-report.html"},
                 {0, "index.html"},   {99999, "index.html"}};
    for (const auto& c : cases) {
        EXPECT_EQ(HelpPageOf(c.Context), QLatin1String(c.Page)) << c.Context;
        const QUrl url = THelp::instance().url(c.Context);
        EXPECT_TRUE(url.path().endsWith(QStringLiteral("/Help/") + QLatin1String(c.Page))) << c.Context;
        EXPECT_EQ(url.fragment(), c.Context > 0 ? QStringLiteral("context-%1").arg(c.Context) : QString());
    }
}

// Every anchor the program opens is on its page; the links between the pages
// and their anchors, the pictures and the stylesheet exist; the contents list
// every page, and the picture folder holds only what the pages show.
TEST(HelpPages, AnchorsLinksPicturesAndContentsHoldTogether)
{
    const QDir help(HelpFolder());
    const QStringList pages = help.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    QMap<QString, QSet<QString>> ids;
    // Every id="..." on each page is gathered as that page's anchors.
    static const QRegularExpression id(QStringLiteral("\\bid=\"([^\"]+)\""));
    for (const QString& page : pages)
        for (auto m = id.globalMatch(ReadText(help.filePath(page))); m.hasNext();)
            ids[page].insert(m.next().captured(1));

    for (const THelpPlace& place : HelpPlaces()) {
        const QString page = QString::fromLatin1(place.Page);
        EXPECT_TRUE(pages.contains(page)) << place.Page;
        // Each registry place must name an existing page that carries the anchor context-N.
        EXPECT_TRUE(ids[page].contains(QStringLiteral("context-%1").arg(place.Context)))
            << place.Page << " has no anchor of context " << place.Context;
    }

    // Capture 1 is the target before any '#' and capture 2 the anchor. href="#x" leaves the target
    // empty, which is read as the same page.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)(?:#([^\"]*))?\""));
    static const QRegularExpression picture(QStringLiteral("src=\"([^\"]+)\""));
    QSet<QString> shownPictures, linkedFromContents;
    for (const QString& page : pages) {
        const QString text = ReadText(help.filePath(page));
        // Each page must declare utf-8 and link style.css, and every page but the contents must
        // link back to index.html.
        EXPECT_TRUE(text.contains(QStringLiteral("<meta charset=\"utf-8\">"))) << page.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("href=\"style.css\""))) << page.toStdString();
        if (page != QStringLiteral("index.html")) {
            EXPECT_TRUE(text.contains(QStringLiteral("href=\"index.html\""))) << page.toStdString();
        }
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            const QString target = match.captured(1).isEmpty() ? page : match.captured(1);
            const QString anchor = match.captured(2);
            // A .css target only has to exist. Any other target must be one of the pages, and its
            // anchor, if given, must be one of that page's ids.
            if (target.endsWith(QStringLiteral(".css"))) {
                EXPECT_TRUE(QFileInfo::exists(help.filePath(target))) << target.toStdString();
            } else {
                EXPECT_TRUE(pages.contains(target))
                    << page.toStdString() << " links to " << target.toStdString();
                if (!anchor.isEmpty()) {
                    EXPECT_TRUE(ids[target].contains(anchor))
                        << page.toStdString() << " links to " << target.toStdString() << '#'
                        << anchor.toStdString();
                }
            }
            // Links from the contents are gathered so the contents can be checked for every page
            // below.
            if (page == QStringLiteral("index.html"))
                linkedFromContents.insert(target);
        }
        for (auto m = picture.globalMatch(text); m.hasNext();) {
            const QString src = m.next().captured(1);
            EXPECT_TRUE(QFileInfo(help.filePath(src)).isFile())
                << page.toStdString() << " shows " << src.toStdString();
            // Only the file name is kept, for the comparison with the img folder's listing below.
            shownPictures.insert(QFileInfo(src).fileName());
        }
    }
    for (const QString& page : pages) {
        if (page != QStringLiteral("index.html")) {
            EXPECT_TRUE(linkedFromContents.contains(page)) << "the contents miss " << page.toStdString();
        }
    }
    // Every file in img must be shown by at least one page.
    for (const QString& file : QDir(help.filePath(QStringLiteral("img"))).entryList(QDir::Files))
        EXPECT_TRUE(shownPictures.contains(file)) << "no page shows img/" << file.toStdString();
}

// A program started from the build finds the help beside its bin/ folder.
TEST(HelpPages, TheBuildHasTheHelpBesideItsProgramFolder)
{
    // In the build, helpFile is ProgramRoot plus Help/index.html, and both it and context 66's
    // page must exist as files.
    const QString index = THelp::instance().helpFile();
    EXPECT_EQ(index, ProgramRoot() + QStringLiteral("Help/index.html"));
    EXPECT_TRUE(QFileInfo(index).isFile()) << index.toStdString();
    EXPECT_TRUE(QFileInfo(THelp::instance().pageFile(66)).isFile());
}

} // namespace
