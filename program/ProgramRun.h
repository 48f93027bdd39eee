#pragma once
// The order in which the process-wide objects are made at start-up and the
// settings are written back at the end, and the command-line switches that
// turn the program into a one-shot settings tool.
#include "model/settings/Config.h"

#include <QObject>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class IMessageService;
class TColors2D;
class TParams2D;

struct TCommandLine {
    bool Install = false;    // "-install", "/INSTALL", any case
    bool Uninstall = false;  // "-uninstall"
    bool Dde = false;        // "-dde": files arrive through the request server
    QStringList Files;       // every other parameter

    // The parameters without the program's own name.
    static TCommandLine Parse(const QStringList& parameters);
    bool NoWindow() const { return Install || Uninstall; }
    // Files with relative paths taken from `folder` (the folder the program
    // was started in; the settings later enter the data folder). Unknown
    // switches stay as they are.
    QStringList FilesFrom(const QString& folder) const;
};

class TProgramRun {
public:
    // The units with start-up steps, in the order they run; they end in
    // the reverse order.
    enum class TUnit {
        Utilities,
        FloatingPoint,
        Schema3D,
        Settings,
        Trigonometry,
        PrintDefaults,
        PumpDatabase,
        Schema2D,
        Display2D,
        Model,
        FrameWindow,
        Count
    };

    TProgramRun(const QStringList& parameters, IMessageService& messages,
                TConfigEnvironment environment = TConfigEnvironment::System());
    ~TProgramRun();
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    // Units built elsewhere put their steps in their place here (before
    // Start); the settings and the 2D display settings have theirs already,
    // and a unit's own steps run before the ones added.
    using TStep = std::function<void()>;
    void AddUnitSteps(TUnit unit, TStep startup, TStep shutdown = {});

    // Runs every unit's start-up step.
    void Start();
    // Runs the shutdown steps in reverse order; after "UNINSTALL" nothing is
    // written. Safe to call twice.
    void Finish();

    // The whole run: start-up; without the no-window switches the windows
    // are made, the message loop runs and, once the units have ended, the
    // windows are destroyed (writing their layouts). Returns the exit code.
    using TWindowsFactory = std::function<std::unique_ptr<QObject>(TProgramRun&)>;
    int Run(const TWindowsFactory& createWindows);

    const TCommandLine& CommandLine() const { return m_commandLine; }
    bool NoWindow() const { return m_commandLine.NoWindow(); }
    bool Uninstalling() const { return m_commandLine.Uninstall; }
    IMessageService& Messages() { return m_messages; }

private:
    struct TUnitSteps {
        std::vector<TStep> Startup;
        std::vector<TStep> Shutdown;
    };
    void StartSettings();
    void EndSettings();
    void StartDisplay2D();
    void EndDisplay2D();

    TCommandLine m_commandLine;
    IMessageService& m_messages;
    TConfigEnvironment m_environment;
    std::array<TUnitSteps, size_t(TUnit::Count)> m_units;
    std::unique_ptr<TConfig> m_config;
    std::unique_ptr<TColors2D> m_colors2D;
    std::unique_ptr<TParams2D> m_params2D;
    bool m_started = false;
    bool m_finished = false;
};
