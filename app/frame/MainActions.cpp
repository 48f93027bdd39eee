#include "app/frame/MainActions.h"

// Help contexts of the action groups.
namespace {
constexpr int HFile = 4, HEdit = 5, HView = 6, HMine = 7, HService = 8, HWindow = 9, HHelp = 10;

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

const std::vector<TActionSpec>& FrameActionSpecs()
{
    static const std::vector<TActionSpec> specs = [] {
        std::vector<TActionSpec> v;
        auto add = [&](const char* name, const char* caption, const char* keys, const char* hint,
                       int help, bool checkable = false, int tag = 0) {
            v.push_back({QString::fromLatin1(name), S(caption), QString::fromLatin1(keys), S(hint),
                         help, checkable, tag});
        };
        // File
        add("actFileNew", "&Создать", "", "Создать|Создание нового файла", HFile);
        add("actFileOpen", "&Открыть...", "Ctrl+O", "Открыть|Открытие существующего файла", HFile);
        add("actFileSave", "&Сохранить", "Ctrl+S", "Сохранить|Сохранение файла", HFile);
        add("actFileSaveAs", "Сохранить &как...", "", "Сохранить как|Сохранение файла под новым именем", HFile);
        add("actFileSaveAll", "Сохранить &все", "", "Сохранить все|Сохранение всех файлов", HFile);
        add("actFileClose", "&Закрыть", "", "Закрыть|Закрытие текущего файла", HFile);
        add("actFileCloseAll", "З&акрыть все", "", "Закрыть все|Закрытие всех открытых файлов", HFile);
        add("actImport", "&Импорт...", "", "Импорт|Открытие файлов других программ", HFile);
        add("actExport", "&Экпорт...", "", "Экспорт|Сохранение файла в формат других программ", HFile);
        add("actFilePrint", "&Печать...", "Ctrl+P", "Печать|Вывод информации на печать", HFile);
        add("actExit", "&Выход", "", "Выход|Закрытие всех файлов и выход из программы", HFile);
        // Edit
        add("actEditorMode", "&Редактор", "F2", "Редактор", HEdit, true);
        add("actCutToClipboard", "&Вырезать", "Ctrl+X", "Вырезать в буфер обмена", HEdit);
        add("actCopyToClipboard", "&Копировать", "Ctrl+C", "Копировать в буфер обмена", HEdit);
        add("actPasteFromClipboard", "В&ставить", "Ctrl+V", "Вставить из буфера обмена", HEdit);
        add("actGoto", "&Найти...", "Ctrl+F", "Найти", HEdit);
        // View: filters
        add("actFilterAllUzels", "Все &узлы", "", "Все узлы", HView, true);
        add("actFilterSurfUzels", "&Поверхностные узлы", "", "Поверхностные узлы", HView, true);
        add("actFilterAllBranches", "Все &ветви", "", "Все ветви", HView, true);
        add("actFilterIncidBranches", "&Инцидентные ветви", "", "Инцидентные ветви", HView, true);
        // Node sorts
        add("actUzelsByNums", "По номерам", "Ctrl+0", "Узлы по номерам", HView, false, 0);
        add("actUzelsByX", "По координате X", "", "Узлы по координате X", HView, false, 1);
        add("actUzelsByY", "По координате Y", "", "Узлы по координате Y", HView, false, 2);
        add("actUzelsByZ", "По координате Z", "", "Узлы по координате Z", HView, false, 3);
        // Working sorts
        add("actBranchesByNums", "По номерам", "Ctrl+1", "Ветви по номерам", HView, false, 0);
        add("actBranchesBySUzels", "По начальным узлам", "Ctrl+2", "Ветви по начальным узлам", HView, false, 1);
        add("actBranchesByEUzels", "По конечным узлам", "Ctrl+3", "Ветви по конечным узлам", HView, false, 2);
        add("actBranchesByLength", "По длине", "", "Ветви по длине", HView, false, 3);
        add("actBranchesByAngle", "По углу", "", "Ветви по углу", HView, false, 4);
        add("actBranchesByRemarks", "По заметкам", "", "Ветви по заметкам", HView, false, 5);
        add("actBranchesByDiam", "По диаметрам труб", "", "Ветви по диаметрам труб", HView, false, 6);
        add("actBranchesByWall", "По толщине стенки труб", "", "Ветви по толщине стенки труб", HView, false, 7);
        add("actBranchesByKoef", "По коэффициентам местн. сопротивлений", "",
            "Ветви по коэффициентам местн. сопротивлений", HView, false, 8);
        // Result-row sorts
        const char* hydro[][2] = {
            {"actHBranchesByNum", "По номерам"},
            {"actHBranchesBySNum", "По начальным узлам"},
            {"actHBranchesByENum", "По конечным узлам"},
            {"actHBranchesByL", "По длине"},
            {"actHBranchesByK", "По коэффициентам"},
            {"actHBranchesByLK", "По расчетной длине"},
            {"actHBranchesByAngle", "По углу"},
            {"actHBranchesByQ", "По расходам"},
            {"actHBranchesByV", "По скоростям"},
            {"actHBranchesByD", "По диаметрам"},
            {"actHBranchesBy100i", "По величине 100i"},
            {"actHBranchesByR", "По сопротивлениям"},
            {"actHBranchesByDZ", "По перепадам высот"},
            {"actHBranchesByH1", "По давлениям в нач. узлам"},
            {"actHBranchesByH2", "По давлениям в кон. узлах"},
            {"actHBranchesByRemark", "По заметках"},
        };
        for (int i = 0; i < 16; ++i)
            add(hydro[i][0], hydro[i][1], "", "", HView, false, i);
        add("actWashersByNum", "По номерам", "", "", HView, false, 0);
        add("actWashersByP", "По давлению", "", "", HView, false, 1);
        add("actWashersByDiam", "По фактическому диаметру", "", "", HView, false, 3);
        add("actWashersByDeltaPress", "По фактическому диаметру", "", "", HView, false, 4);
        add("actWashersPAfter", "По фактическому диаметру", "", "", HView, false, 5);
        add("actWashersByFactD", "По фактическому диаметру", "", "", HView, false, 6);
        add("actLowerByNum", "По номерам", "", "", HView, false, 0);
        add("actLowerByP", "По давлению", "", "", HView, false, 1);
        // View: panels
        add("actUzelGrid", "Таблица &узлов", "", "Показать/скрыть таблицу узлов", HView, true);
        add("actBranchGrid", "Таблица &ветвей", "", "Показать/скрыть таблицу ветвей", HView, true);
        add("actMessageView", "&Сообщения", "Ctrl+Shift+M", "Показать/скрыть окно сообщений", HView, true);
        add("actAnalizeView", "&Анализ результатов", "Ctrl+Shift+A",
            "Показать/скрыть окно анализ результатов", HView, true);
        add("actWashersView", "Диаметры дроссельных шайб", "",
            "Показать/скрыть диаметры дроссельных шайб", HView, true);
        add("actStdColors", "&Стандартная", "Ctrl+Shift+S", "", HView, true, 0);
        add("actLayerColors", "По &пластам", "Ctrl+Shift+L", "", HView, true, 1);
        add("actPLFColors", "По по&зициям ПЛА", "", "", HView, true, 2);
        add("actDeviceView", "&Панель оборудования", "Ctrl+Shift+E",
            "Показать/скрыть панель оборудования", HView, true);
        add("actViewStdBar", "&Стандартная", "", "Стандартная", HView, true, 0);
        add("actViewEditBar", "&Редактирование", "", "Редактирование", HView, true, 1);
        add("actViewUzelBar", "Узлы", "", "Узлы", HView, true, 2);
        add("actViewBranchesBar", "Выработки", "", "Выработки", HView, true, 3);
        add("actViewMineBar", "&Шахта", "", "Панель \"Шахта\"", HView, true, 4);
        add("actResetBars", "&Сбросить", "", "По умолчанию", HView);
        // Mine: nodes, workings, pipeline
        add("actAddUzel", "&Добавить узел", "", "Добавить узел", HEdit);
        add("actDelUzel", "&Удалить узел", "", "Удалить узел", HEdit);
        add("actSurfacedUzel", "П&оверхностный узел", "", "Поверхностный узел", HEdit, true);
        add("actAddBranch", "&Добавить ветвь", "", "Добавить ветвь", HEdit);
        add("actDelBranch", "&Удалить ветвь", "", "Удалить ветвь", HEdit);
        add("actEditPipe", "&Трубопровод...", "Ctrl+E", "Трубопровод", HEdit);
        add("actAllDevices", "&Все оборудование...", "", "Все оборудование", HEdit);
        add("actAddDevice", "Добавить оборудование...", "", "Добавить оборудование", HEdit);
        add("actEditDevice", "Править оборудование...", "", "Править оборудование", HEdit);
        add("actDelDevice", "Удалить оборудование", "", "Удалить оборудование", HEdit);
        add("actEditPumpDB", "Насосы...", "", "", HEdit);
        add("actEditRedDB", "Гидроредукторы...", "", "", HEdit);
        add("actDiamColors", "Цвета диаметров", "", "", HService);
        add("actEditLayers", "&Пласты...", "Ctrl+L", "", HEdit);
        add("actEditPLF", "По&зиции ПЛА...", "", "", HEdit);
        add("actTopologyChema", "&Топологическая схема", "F8", "Топологическая схема", HMine);
        add("actTechnoChema", "Т&ехнологическая схема", "F7", "Технологическая схема", HMine);
        add("actCheckTopology", "&Проверить топологию", "", "Проверить топологию", HMine);
        add("actStatistica", "Информация о шахте", "", "Информация о шахте", HMine);
        add("actMineProperties", "&Свойства...", "", "Свойства шахты", HMine);
        add("actMineIntegrate", "Объединить шахты...", "", "", HService);
        // Calculation
        add("actCheckWaterPipes", "Проверить т&рубопровод", "Ctrl+F9",
            "Проверить трубопровод|Проверка сети трубопровода", HMine);
        add("actWaterAccount", "Р&асчет пожаро-оросительного трубопровода", "F9",
            "Расчет пожарно-оросительного трубопровода", HMine);
        add("actPacketHydroAccount", "&Пакетный расчет...", "", "Пакетный расчет", HMine);
        add("actHydroStat", "&Статистика и результаты...", "", "Статистика и результаты", HMine);
        add("actUseProjectedPipes", "Учитывать проектируемые трубы", "", "", HMine, true);
        // Service
        add("actTransform", "&Трансформация узлов...", "Ctrl+R", "Трансформация узлов|Трансформация узлов", HEdit);
        add("actBranchBreak", "&Разбить ветвь...", "Ctrl+B", "Разбить ветвь", HEdit);
        add("actAutoSetWallWidth", "&Диаметр труб и толщина стенок...", "Ctrl+W", "", HService);
        add("actEditDiamColors", "Цвета диаметров...", "", "", HService);
        add("actRenumDevices", "Перенумеровать оборудование...", "", "", HService);
        add("actFreeNumbers", "&Свободные номера", "Ctrl+N", "Свободные номера", HService);
        add("actParams", "&Параметры...", "", "Параметры", HService);
        // Window
        add("actWinCascade", "&Каскад", "", "Расположить каскадом|Расположение открытых окон каскадом", HWindow);
        add("actWinHorizTile", "&Вертикально", "", "Выровнить горизонтально", HWindow);
        add("actWinVertTile", "&Горизонтально", "", "Выровнить вертикально", HWindow);
        add("actWinMinimize", "&Свернуть все", "", "Свернуть все", HWindow);
        add("actWinArrangeIcons", "Выстроить &значки", "", "Выстроить значки", HWindow);
        // Help
        add("actHelpTopics", "&Справка по Тарнувелю", "", "Справка|Справка по работе с программой", HHelp);
        add("actHelpAbout", "&О программе...", "", "О программе|Информация о программе и разработчиках", HHelp);
        return v;
    }();
    return specs;
}

QString ShortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString LongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}
