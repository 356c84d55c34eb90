/*
 * Spreads numbered tasks over forked child processes, at most jobs at a time, and gathers each
 * one's text through its own pipe. The parent alternates between filling free slots and polling
 * the pipes. End of file on a pipe leads to reaping that child and storing its text under the
 * task's index, so results keep task order whichever child ends first. What a task changes in a
 * child's memory never reaches the parent.
 */
#include "app/parallel.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace play {

namespace {

void writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += size_t(n);
    }
}

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    int index = 0;
    std::string text;
};

}  // namespace

std::vector<std::optional<std::string>> runEach(int count, int jobs,
                                                const std::function<std::string(int)>& task) {
    std::vector<std::optional<std::string>> out(size_t(std::max(0, count)));
    if (jobs <= 1 || count <= 1) {
        for (int i = 0; i < count; ++i) {
            out[size_t(i)] = task(i);
        }
        return out;
    }
    // What is buffered now would be written once more by every child.
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<Worker> running;
    int next = 0;
    while (next < count || !running.empty()) {
        while (next < count && int(running.size()) < jobs) {
            int fds[2];
            if (::pipe(fds) != 0) {
                out[size_t(next)] = task(next);  // no pipe: run it here
                ++next;
                continue;
            }
            const pid_t pid = ::fork();
            if (pid < 0) {
                ::close(fds[0]);
                ::close(fds[1]);
                out[size_t(next)] = task(next);
                ++next;
                continue;
            }
            if (pid == 0) {
                ::close(fds[0]);
                const std::string text = task(next);
                writeAll(fds[1], text);
                ::close(fds[1]);
                // _exit skips the stdio flush, so output the task printed would be lost without
                // this.
                std::fflush(stdout);
                std::fflush(stderr);
                ::_exit(0);
            }
            ::close(fds[1]);
            // With the parent's write end closed, the child holds the last one, so its exit gives
            // read an end of file.
            running.push_back({pid, fds[0], next, {}});
            ++next;
        }
        std::vector<pollfd> polls;
        for (const Worker& w : running) {
            polls.push_back({w.fd, POLLIN, 0});
        }
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            continue;  // interrupted; ask again
        }
        // Backwards, so an erase shifts only entries already handled and polls[i] still matches
        // running[i]: of three, erasing 1 moves 2 down, and 0 comes next.
        for (size_t i = running.size(); i-- > 0;) {
            if (polls[i].revents == 0) {
                continue;
            }
            Worker& w = running[i];
            char buffer[4096];
            const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
            if (n > 0) {
                w.text.append(buffer, size_t(n));
                continue;
            }
            ::close(w.fd);
            int status = 0;
            ::waitpid(w.pid, &status, 0);
            // A crash or nonzero exit leaves the result nullopt, distinct from a task that
            // returned empty text.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                out[size_t(w.index)] = std::move(w.text);
            }
            running.erase(running.begin() + long(i));
        }
    }
    return out;
}

int defaultJobs() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}

}  // namespace play
