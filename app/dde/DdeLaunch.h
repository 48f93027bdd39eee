#pragma once
// The desktop's road for opening files, as the shell took it with a DDE
// association: the request goes to the program that listens under the
// service name; when none does, the program is started with the "DDE" switch
// (so that it opens nothing of its own command line) and the request follows
// as soon as it listens.
#include "app/dde/DdeClient.h"

#include <QString>

inline constexpr int DdeLaunchDefaultWaitMs = 300 * 1000;

struct TDdeLaunch {
    QString Program; // the executable started when nobody listens
    QString ServiceName; // where to send first
    QString Request; // the execute string; empty: just start the program
    // How long a started program may take before it listens: its first start
    // may show a message before its windows. Ends sooner when it exits.
    int WaitMs = DdeLaunchDefaultWaitMs;
};

enum class TDdeLaunchResult {
    Delivered, // a listening program took the request
    Started, // no request: the program was started
    StartFailed, // the program could not be started
    NotListening, // started, but it ended or did not listen in time
    Refused // a listening program did not take it (busy, refused, no answer)
};

// Blocking; for the small client tool. Launches at the same moment wait for
// each other, so that two files opened together start one program.
TDdeLaunchResult LaunchDdeRequest(const TDdeLaunch& launch);
