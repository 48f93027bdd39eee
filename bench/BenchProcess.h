#pragma once
// Fresh processes timed from outside, their start included: where the user
// waits for a program to start, the benchmark waits for a process.
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts `args` and waits for it: seconds from the start to its exit (or,
// with `untilOutput`, to the first byte it writes), -1 when it could not
// start or failed. Its standard output goes to `out` when given; its errors
// are dropped.
inline double RunProcess(const std::vector<std::string>& args, std::string* out, bool untilOutput = false)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    auto t1 = t0;
    bool first = true;
    char buffer[256];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) {
        if (first)
            t1 = std::chrono::steady_clock::now();
        first = false;
        if (out)
            out->append(buffer, size_t(got));
    }
    close(ends[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    if (!untilOutput || first)
        t1 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(t1 - t0).count();
}
