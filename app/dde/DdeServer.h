#pragma once
#include "app/dde/DdeClient.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// The frame window's server for the "System" topic: other programs (and a
// second start of this one) send execute strings; the files of their "open"
// commands come out of openListRequested, one list per request, in order.
// The wire protocol is described in DdeClient.h.
//
// Never blocks the UI thread. Start-up is asynchronous: start() first takes a
// lock beside the socket and asks whether a server answers under the name; a
// live one is left alone (AnotherInstance), a stale socket file is removed and
// the name taken (Listening). A server that answers but runs as another user
// is no instance of ours: its socket is removed and the name taken. A socket
// folder that is not the user's own (DdeFolderIsPrivate) is not used at all
// (Failed). Why a start failed or took a name over goes to the standard error
// in Russian, and stays in errorString.
class TDdeServer : public QObject
{
    Q_OBJECT
public:
    enum class TStartResult { Listening, AnotherInstance, Failed };
    Q_ENUM(TStartResult)

    explicit TDdeServer(QObject* parent = nullptr);
    ~TDdeServer() override;

    // Defaults to DdeDefaultServiceName(); set before start().
    void setServiceName(const QString& name);
    QString serviceName() const { return m_serviceName; }
    QString socketPath() const;

    // How long a client may take to send its request (5 s by default).
    void setRequestTimeout(int ms) { m_requestTimeoutMs = ms; }
    int requestTimeout() const { return m_requestTimeoutMs; }
    // How long a connection may stay silent before it is dropped (1 s by
    // default): a client sends its line as soon as it is connected.
    void setIdleTimeout(int ms) { m_idleTimeoutMs = ms; }
    int idleTimeout() const { return m_idleTimeoutMs; }

    // The user a live server under the name must run as to count as another
    // instance of ours (this process's user by default).
    void setTrustedUser(uint uid) { m_trustedUser = uid; }

    // While the probe says busy, requests are kept and handed on once it says
    // free again (polled every busyPollInterval ms, 100 by default).
    void setBusyProbe(std::function<bool()> probe) { m_busyProbe = std::move(probe); }
    void setBusyPollInterval(int ms) { m_busyTimer.setInterval(ms); }

    // Starts the asynchronous start-up; startFinished tells the outcome.
    void start();
    void stop();
    bool isListening() const;
    QString errorString() const { return m_error; }

    // Requests taken but not yet handed on.
    int pendingCount() const { return int(m_pending.size()); }

    static constexpr int MaxPendingRequests = 256;
    // Connections read at once, each on its own timeouts; up to
    // MaxWaitingConnections more wait their turn (beyond, they are dropped),
    // and more still wait in the socket's listen queue of ListenBacklog.
    // Together they stay well inside the usual limit of 1024 open files.
    static constexpr int MaxConnections = 256;
    static constexpr int MaxWaitingConnections = 128;
    static constexpr int ListenBacklog = 256;

public Q_SLOTS:
    // Hands on what is waiting, unless busy; the owner may call it when it
    // becomes free instead of waiting for the poll.
    void deliverPending();

Q_SIGNALS:
    void startFinished(TDdeServer::TStartResult result);
    // The files of one request's "open" commands, in order. The receiver opens
    // them one by one and may stop at a file of unknown format.
    void openListRequested(const QStringList& paths);

private:
    enum class TState { Idle, Probing, Listening, Other, Failed };

    void finishStart(TStartResult result);
    void fail(const QString& why);
    bool probeIsOurs(QLocalSocket* probe) const;
    void onProbeConnected();
    void onProbeError();
    void listenNow();
    void onNewConnection();
    void accept(QLocalSocket* socket);
    void doneReading(QLocalSocket* socket);
    void acceptWaiting();
    void onData(QLocalSocket* socket);
    void onClientClosed(QLocalSocket* socket);
    void handleLine(QLocalSocket* socket, const QByteArray& line);
    void reply(QLocalSocket* socket, const char* word);
    void scheduleDelivery();

    QString m_serviceName;
    int m_requestTimeoutMs = DdeDefaultRequestTimeoutMs;
    int m_idleTimeoutMs = DdeDefaultIdleTimeoutMs;
    uint m_trustedUser = DdeThisUser();
    std::function<bool()> m_busyProbe;
    QTimer m_busyTimer;
    TState m_state = TState::Idle;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    QPointer<QLocalSocket> m_probe;
    QPointer<QLocalServer> m_server;
    QList<QStringList> m_pending;
    QHash<QLocalSocket*, QByteArray> m_reading; // connections still sending
    QQueue<QPointer<QLocalSocket>> m_waiting; // taken, not yet read
    bool m_delivering = false;
    bool m_deliveryScheduled = false;
};
