// Every level with the built-in driver: each level a child process of this program
// with a data folder of its own, as many at once as the process has cores, the longest
// levels first; the result lines in level order.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "app/Runners.h"
#include "content/CourseBuilder.h"

namespace ts {

namespace {

struct Child {
    int level = 0;
    pid_t pid = -1;
    int fd = -1;
    std::string out;
    std::filesystem::path dataDir;
};

Child spawnLevel(const RunOptions& opt, int level, const std::filesystem::path& base) {
    Child c;
    c.level = level;
    c.dataDir = base / ("level" + std::to_string(level));
    std::filesystem::create_directories(c.dataDir);
    int pipefd[2];
    if (pipe(pipefd) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    std::vector<std::string> args = {"/proc/self/exe", "--headless", "--autopilot", "--level", std::to_string(level),
                                     "--data-dir", c.dataDir.string()};
    if (opt.device.developmentBuild) args.push_back("--dev-build");
    if (opt.device.offline) args.push_back("--offline");
    if (opt.device.memoryMB >= 0) args.insert(args.end(), {"--memory-mb", std::to_string(opt.device.memoryMB)});
    auto number = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return std::string(buf);
    };
    args.insert(args.end(), {"--dt", number(opt.dt)});
    // The children's ad stand-ins behave as this run's would.
    args.insert(args.end(), {"--ad-fill", number(opt.ads.fill), "--ad-latency", number(opt.ads.latency),
                             "--ad-length", number(opt.ads.length)});
    if (std::string f = opt.ads.faults(); !f.empty()) args.insert(args.end(), {"--ad-fail", f});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        dup2(pipefd[1], 1);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 2);
        close(pipefd[0]);
        close(pipefd[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipefd[1]);
    c.pid = pid;
    c.fd = pipefd[0];
    return c;
}

// Reads what the child wrote so far; false once its output has ended.
bool readSome(Child& c) {
    char buf[4096];
    ssize_t n = read(c.fd, buf, sizeof buf);
    if (n > 0) {
        c.out.append(buf, size_t(n));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    return false;
}

// Waits for a child whose output has ended; returns its exit code.
int finish(Child& c) {
    close(c.fd);
    int status = 0;
    while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ec;
    std::filesystem::remove_all(c.dataDir, ec);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The cores this process may run on (its affinity), not the machine's.
int coresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Levels in the order to start them: the longest drive first (the way's length, and a
// while for each gate waited for), so that the run does not end on a long level alone.
// A course that cannot be read counts as short: its child fails at once.
std::vector<int> longestFirst() {
    constexpr float kGateWait = 8;    // s, about what the driver waits at a gate
    constexpr float kPace = 3;        // m/s, about the driver's pace
    std::vector<std::pair<float, int>> order;
    for (int level = 1; level <= content::kLevelCount; ++level) {
        float seconds = 0;
        try {
            const auto& path = content::courseData(level).path;
            for (size_t i = 1; i < path.size(); ++i) seconds += glm::length(path[i].pos - path[i - 1].pos) / kPace;
            for (const auto& p : path)
                if (!p.waitFor.empty()) seconds += kGateWait;
        } catch (const std::exception&) {
        }
        order.push_back({seconds, level});
    }
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<int> levels;
    for (auto& o : order) levels.push_back(o.second);
    return levels;
}

}  // namespace

int runAllLevels(const RunOptions& opt) {
    auto started = std::chrono::steady_clock::now();
    const int jobs = opt.jobs > 0 ? opt.jobs : coresAvailable();
    const std::vector<int> order = longestFirst();
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path() / ("tightspot-levels-" + std::to_string(getpid()) + "-" +
                                                          std::to_string(rd()));
    std::filesystem::create_directories(base);
    std::map<int, std::string> lines;
    int won = 0, lost = 0, printed = 0;
    std::vector<Child> running;
    size_t next = 0;
    auto reap = [&](Child& c) {
        int rc = finish(c);
        std::string line = c.out;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (auto nl = line.rfind('\n'); nl != std::string::npos) line = line.substr(nl + 1);
        if (rc == 0) ++won;
        else {
            ++lost;
            if (line.empty() || rc > 1) line = "level " + std::to_string(c.level) + ": lost (run failed, exit " + std::to_string(rc) + ")";
        }
        lines[c.level] = line;
    };
    while (next < order.size() || !running.empty()) {
        while (next < order.size() && int(running.size()) < jobs) running.push_back(spawnLevel(opt, order[next++], base));
        // Whichever child ends first is reaped first.
        std::vector<pollfd> fds;
        for (auto& c : running) fds.push_back({c.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        for (size_t i = running.size(); i-- > 0;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (readSome(running[i])) continue;
            reap(running[i]);
            running.erase(running.begin() + std::ptrdiff_t(i));
        }
        // Levels finish in any order; print in level order as soon as the prefix is complete.
        while (lines.count(printed + 1)) {
            std::printf("%s\n", lines[printed + 1].c_str());
            std::fflush(stdout);
            ++printed;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("all levels: %d won, %d lost, wall time %.1f s\n", won, lost, wall);
    return lost == 0 ? 0 : 1;
}

}  // namespace ts
