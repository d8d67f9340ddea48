// Runs a piece of a test in a child process with a time limit and, outside sanitizer builds, a
// memory limit, so that a hang or a runaway allocation fails one test instead of the whole run.
// Windows has no fork: there the piece runs in the test's own process (each test case is a process of
// its own under ctest) under a watchdog that ends the process at the time limit, without a memory limit.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define QUENTA_CHILD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENTA_CHILD_SANITIZED 1
#endif
#endif

// How a child ended: its exit status, or the signal that ended it (SIGALRM for the time limit).
struct T_ChildResult {
    bool Exited = false;
    int Status = -1; // exit status when Exited, else the signal number
    bool Ok() const { return Exited && Status == 0; }
    std::string Describe() const
    {
        return Exited ? "exit status " + std::to_string(Status) : "signal " + std::to_string(Status);
    }
};

#ifdef _WIN32
inline T_ChildResult Child_Run(const std::function<int()>& body, unsigned seconds = 20,
                               uint64_t /*memoryBytes*/ = uint64_t(1) << 30)
{
    std::mutex guard;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(guard);
        if (!finished.wait_for(lock, std::chrono::seconds(seconds), [&] { return done; })) {
            std::fprintf(stderr, "Child_Run: time limit of %u s reached\n", seconds);
            std::fflush(nullptr);
            TerminateProcess(GetCurrentProcess(), 14); // SIGALRM's number, as the forked child reports
        }
    });
    T_ChildResult result;
    try {
        result.Status = body();
        result.Exited = true;
    } catch (...) {
        result.Status = 6; // an escaping exception aborts a forked child (SIGABRT)
    }
    {
        const std::lock_guard<std::mutex> lock(guard);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
    return result;
}
#else
// Runs body in a forked child: body's result becomes the exit status. The address space is capped
// at memoryBytes (ASan reserves terabytes of shadow, so sanitizer builds keep only the time limit).
inline T_ChildResult Child_Run(const std::function<int()>& body, unsigned seconds = 20,
                               rlim_t memoryBytes = rlim_t(1) << 30)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
#ifndef QUENTA_CHILD_SANITIZED
        const rlimit limit{memoryBytes, memoryBytes};
        setrlimit(RLIMIT_AS, &limit);
#else
        (void)memoryBytes;
#endif
        alarm(seconds);
        const int status = body();
        std::fflush(nullptr);
        _exit(status);
    }
    T_ChildResult result;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return result;
    result.Exited = WIFEXITED(status);
    result.Status = result.Exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return result;
}
#endif
