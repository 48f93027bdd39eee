#pragma once
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalSocket;
class QTimer;

// Other programs ask a running Tarnuvelle to open files by sending it an
// execute string over a local socket (one per user, in a folder of the user's
// own; see DdeSocketFolder).
//
// Wire protocol, one request per connection:
//   client -> server: UTF-8  "<topic>\t<execute string>\n"
//     The topic is "System" (compared without regard to case); the execute
//     string is one line of bracketed commands, e.g. [open("/data/a.tnv")].
//     A client may also just close its end instead of sending "\n".
//     The line may hold at most DdeMaxRequestBytes bytes.
//   server -> client: "ok\n"    taken (handed on now, or as soon as the
//                               program is free)
//                     "busy\n"  not taken: too many requests are waiting
//                     "error\n" not taken: another topic or no topic
//   then the server closes. Oversized clients, silent ones and those that
//   take too long are dropped.
//
// Trust: the socket lives only in a folder of the user's own, and a client
// sends nothing before it has seen that the server runs as its user.
//
// These functions need Qt Core and Network only, so small tools can use them.

inline constexpr qsizetype DdeMaxRequestBytes = 64 * 1024;
inline constexpr int DdeDefaultRequestTimeoutMs = 5000;
inline constexpr int DdeDefaultIdleTimeoutMs = 1000;
inline constexpr int DdeConnectRetryMs = 500;

// The topic every request must name.
QString DdeTopic();

// Service name of a program file: its file name up to the first dot
// ("/opt/x/bin/tarnuvelle" and "tarnuvelle.bin" give "tarnuvelle").
QString DdeServiceNameFor(const QString& programFilePath);

// The service of this process (from QCoreApplication::applicationFilePath).
QString DdeDefaultServiceName();

// The user the sockets belong to (this process's effective user id).
uint DdeThisUser();

// Whether a folder may hold the sockets: a folder itself (not a link to one)
// owned by this user that neither its group nor others may write. why gets
// the reason when not.
bool DdeFolderIsPrivate(const QString& dir, QString* why = nullptr);

// The folder of the sockets: $XDG_RUNTIME_DIR when it is private; else the
// folder "tarnuvelle-UID" in the temporary folder, made with mode 0700 when
// missing, when that one is private. Empty when neither is; why says why.
QString DdeSocketFolder(QString* why = nullptr);

// Full socket path of a service: DdeSocketFolder followed by the name. A name
// that holds "/" is taken as a path already. Empty when the folder is not
// private (why says why): such a socket is neither served nor used.
QString DdeSocketPath(const QString& serviceName, QString* why = nullptr);

// The user id of the process at the other end of a connected local socket
// (for a client: of the server when it began to listen).
bool DdePeerUid(qintptr socketDescriptor, uint* uid);

enum class TDdeSendResult {
    Delivered, // the server answered "ok"
    NoServer,  // nobody listens under that name
    Busy,      // the server answered "busy"
    Refused,   // the server answered something else, or closed without answer
    TimedOut,  // no answer in time (the request may still be taken later)
    Untrusted  // the server runs as another user: nothing was sent
};

// One execute string (its first line) on its way to the topic "System",
// moved on without ever waiting: SendDdeExecute waits between the steps, an
// event loop may drive them instead.
//
// A connect that finds the server's queue full is tried again until Expire;
// one refused (a socket file nobody listens on, or a server just starting)
// for DdeConnectRetryMs, then the result is NoServer.
class TDdeExchange
{
public:
    // owner: the user the server must run as.
    TDdeExchange(const QString& serviceName, const QString& request, uint owner = DdeThisUser());
    ~TDdeExchange();
    TDdeExchange(const TDdeExchange&) = delete;
    TDdeExchange& operator=(const TDdeExchange&) = delete;

    // Takes what the socket has done so far; true once the outcome is known.
    bool Step();
    // Blocks at most ms for the socket to connect, write or receive.
    void Wait(int ms);
    // No more time: what has arrived decides, a missing answer is TimedOut.
    void Expire();
    bool Finished() const { return m_phase == TPhase::Done; }
    TDdeSendResult Result() const { return m_result; }

private:
    enum class TPhase { Connecting, Writing, Reading, Done };
    void TryConnect();
    void RetryLater(bool refused);
    void Finish(TDdeSendResult result);
    void Conclude();

    std::unique_ptr<QLocalSocket> m_socket;
    std::unique_ptr<QTimer> m_wake; // wakes an event loop for the next try
    QByteArray m_path;
    uint m_owner;
    QDeadlineTimer m_refusedUntil;
    QDeadlineTimer m_nextTry;
    int m_delayMs = 0;
    bool m_queueFull = false; // the last try found the server's queue full
    QByteArray m_frame;
    QByteArray m_answer;
    TPhase m_phase = TPhase::Connecting;
    TDdeSendResult m_result = TDdeSendResult::TimedOut;
};

// Sends one execute string (its first line) to the topic "System" and waits
// for the answer. Blocking: meant for tools and for a starting instance
// before its event loop runs, never for the running program's UI.
TDdeSendResult SendDdeExecute(const QString& serviceName, const QString& request,
                              int timeoutMs = DdeDefaultRequestTimeoutMs);

// Builds "[open("...")]..." for the given files, made absolute against the
// current folder (the receiving program has a current folder of its own).
// Files the command language cannot carry (a line break in the name, or a
// trailing backslash together with ")" or "]") are left out and listed in
// skipped when given.
QString BuildDdeOpenMacro(const QStringList& paths, QStringList* skipped = nullptr);
