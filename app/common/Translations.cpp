#include "app/common/Translations.h"

#include "model/base/NumberText.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <array>
#include <clocale>
#include <optional>

namespace {

// Texts of the toolkit that its Russian file leaves out.
class TToolkitGaps : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileSystemModel") != 0)
            return {};
        static const struct {
            const char* Source;
            const char* Russian;
        } texts[] = {
            {"Folder", "Папка"}, {"Drive", "Диск"}, {"File", "Файл"},
            {"Shortcut", "Ярлык"}, {"Unknown", "Неизвестный"}, {"%1 File", "Файл %1"},
        };
        for (const auto& t : texts)
            if (qstrcmp(source, t.Source) == 0)
                return QString::fromUtf8(t.Russian);
        return {};
    }
};

const char* const GapsName = "QtBaseRussianGaps";

} // namespace

QString QtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallRussianQtTranslations(QCoreApplication& app, const QString& folder)
{
    if (app.findChild<QTranslator*>(QStringLiteral("QtBaseRussian")))
        return true;
    auto* translator = new QTranslator(&app);
    translator->setObjectName(QStringLiteral("QtBaseRussian"));
    // "qtbase_ru.qm"; with the locale given, not the system's.
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    if (!app.findChild<QTranslator*>(QLatin1String(GapsName))) {
        auto* gaps = new TToolkitGaps(&app);
        gaps->setObjectName(QLatin1String(GapsName));
        QCoreApplication::installTranslator(gaps);
    }
    return true;
}

QLocale ProgramLocale()
{
    return ProgramNumberLocale();
}

std::function<void()> UseRussianLocale()
{
    // The system locale reads the environment once, at the first QLocale
    // made: Russian times and messages are set before it, and the returned
    // step puts the environment back, and the C library's locale with it.
    // LC_ALL would outrank the categories: it stands in for LANG meanwhile.
    static const std::array<const char*, 4> names = {"LC_ALL", "LANG", "LC_TIME", "LC_MESSAGES"};
    std::array<std::optional<QByteArray>, 4> kept;
    for (size_t i = 0; i < names.size(); ++i)
        if (qEnvironmentVariableIsSet(names[i]))
            kept[i] = qgetenv(names[i]);
    if (kept[0] && !kept[0]->isEmpty()) {
        qputenv("LANG", *kept[0]);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "ru_RU.UTF-8");
    qputenv("LC_MESSAGES", "ru_RU.UTF-8");
    QLocale::setDefault(ProgramLocale());
    return [kept] {
        for (size_t i = 0; i < names.size(); ++i) {
            if (kept[i])
                qputenv(names[i], *kept[i]);
            else
                qunsetenv(names[i]);
        }
        std::setlocale(LC_ALL, "");
    };
}
