/*
 * Parses the command line into switches and file names, and runs the process-wide units' start-up
 * and shutdown steps. Each unit has two step lists in m_units, indexed by TUnit. Start runs them
 * in enum order, and Finish runs them backwards, both units and lists reversed. The constructor
 * registers the built-in floating-point, settings and 2D display steps, so steps added later for
 * those units start after them and end before them. The m_started and m_finished flags let each
 * phase run at most once.
 */
#include "program/ProgramRun.h"

#include "model/base/MessageService.h"
#include "model/settings/Colors2D.h"
#include "model/settings/SettingsStore.h"

#include <QApplication>
#include <QDir>

#include <cfenv>

TCommandLine TCommandLine::Parse(const QStringList& parameters)
{
    TCommandLine c;
    for (const QString& p : parameters) {
        // A switch begins with '-' or '/'; "/install" sets Install, while "-foo" or a plain name
        // goes into Files as given, sign included.
        const bool isSwitch = p.startsWith(u'-') || p.startsWith(u'/');
        const QString word = isSwitch ? p.mid(1) : QString();
        if (isSwitch && word.compare(QLatin1String("INSTALL"), Qt::CaseInsensitive) == 0)
            c.Install = true;
        else if (isSwitch && word.compare(QLatin1String("UNINSTALL"), Qt::CaseInsensitive) == 0)
            c.Uninstall = true;
        else if (isSwitch && word.compare(QLatin1String("DDE"), Qt::CaseInsensitive) == 0)
            c.Dde = true;
        else
            c.Files << p;
    }
    return c;
}

QStringList TCommandLine::FilesFrom(const QString& folder) const
{
    QStringList resolved;
    const QDir dir(folder);
    for (const QString& f : Files)
        resolved << (f.startsWith(u'-') || !QDir::isRelativePath(f) ? f : QDir::cleanPath(dir.absoluteFilePath(f)));
    return resolved;
}

TProgramRun::TProgramRun(const QStringList& parameters, IMessageService& messages,
                         TConfigEnvironment environment)
    : m_commandLine(TCommandLine::Parse(parameters)), m_messages(messages),
      m_environment(std::move(environment))
{
    // Divisions by zero and invalid operations give infinities and NaNs for
    // the whole run instead of traps.
    AddUnitSteps(TUnit::FloatingPoint, [] {
        std::fenv_t env;
        // Sets non-stop mode in the calling thread's floating-point environment; the saved env is
        // discarded, so the mode is never restored.
        std::feholdexcept(&env);
    });
    AddUnitSteps(TUnit::Settings, [this] { StartSettings(); }, [this] { EndSettings(); });
    AddUnitSteps(TUnit::Display2D, [this] { StartDisplay2D(); }, [this] { EndDisplay2D(); });
}

TProgramRun::~TProgramRun()
{
    Finish();
    TSettingsStore::SetOwnedKeys({});
}

void TProgramRun::AddUnitSteps(TUnit unit, TStep startup, TStep shutdown)
{
    // The enum value indexes the array; Count is not a valid unit.
    TUnitSteps& u = m_units[size_t(unit)];
    if (startup)
        u.Startup.push_back(std::move(startup));
    if (shutdown)
        u.Shutdown.push_back(std::move(shutdown));
}

void TProgramRun::Start()
{
    // A second Start does nothing, so steps added after the first Start never run.
    if (m_started)
        return;
    m_started = true;
    for (TUnitSteps& u : m_units) {
        for (const TStep& s : u.Startup)
            s();
    }
}

void TProgramRun::Finish()
{
    if (!m_started || m_finished)
        return;
    m_finished = true;
    for (auto u = m_units.rbegin(); u != m_units.rend(); ++u) {
        for (auto s = u->Shutdown.rbegin(); s != u->Shutdown.rend(); ++s)
            (*s)();
    }
}

int TProgramRun::Run(const TWindowsFactory& createWindows)
{
    Start();
    if (NoWindow()) {
        Finish();
        return 0;
    }
    // Without a factory, no windows are made but the message loop still runs.
    std::unique_ptr<QObject> windows = createWindows ? createWindows(*this) : nullptr;
    const int code = QCoreApplication::exec();
    Finish();
    windows.reset();  // the windows write their layouts after the settings
    return code;
}

void TProgramRun::StartSettings()
{
    m_config = std::make_unique<TConfig>(m_environment);
    ::Config = m_config.get();
    // With the install switch, the defaults are set before anything is loaded, and EndSettings
    // writes them unless uninstall was also given.
    if (m_commandLine.Install) {
        m_config->SetDefaults();
        m_config->SetDefaultColors();
    }
    if (m_commandLine.Uninstall) {
        TSettingsStore store;
        TConfig::DeleteRegistryKeys(store);
        store.Flush();
    } else {
        // What the program does not know of its settings file (other keys,
        // or damage) is not carried on by its writes.
        TSettingsStore::SetOwnedKeys(TConfig::ProgramKeys());
    }
    // Nothing is loaded in the no-window runs, so an install saves defaults rather than the stored
    // values.
    if (!m_commandLine.NoWindow()) {
        TSettingsStore store;
        m_config->Load(store, m_messages);
    }
}

void TProgramRun::EndSettings()
{
    // After an uninstall nothing is written, so the deleted keys are not recreated.
    if (!m_commandLine.Uninstall) {
        TSettingsStore store;
        m_config->Save(store);
        store.Flush();
    }
    ::Config = nullptr;
    // The global pointer is cleared before its object is destroyed.
    m_config.reset();
}

void TProgramRun::StartDisplay2D()
{
    m_colors2D = std::make_unique<TColors2D>();
    ::Colors2D = m_colors2D.get();
    m_params2D = std::make_unique<TParams2D>();
    ::Params2D = m_params2D.get();
    TSettingsStore store;
    // Unlike the settings, these load in every run, install and uninstall included.
    m_colors2D->LoadFromRegistry(store);
    m_params2D->LoadFromRegistry(store);
}

void TProgramRun::EndDisplay2D()
{
    if (!m_commandLine.Uninstall) {
        TSettingsStore store;
        m_colors2D->SaveToRegistry(store);
        m_params2D->SaveToRegistry(store);
        store.Flush();
    }
    ::Colors2D = nullptr;
    ::Params2D = nullptr;
    m_colors2D.reset();
    m_params2D.reset();
}
