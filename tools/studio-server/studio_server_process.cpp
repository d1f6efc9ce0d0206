// Process control for StudioServerProcess: posix_spawn with the output sent to a log file, and a
// wait for the line that names the port.
#include "studio_server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

// Runs a studio-server child process whose lifetime is tied to one object. The constructor spawns
// it with its output going to a log file, then polls that file until the port appears. The log is
// the only channel back from the child, so the port lookup, the error texts and waitForLog all
// read it through logText. The destructor ends and reaps the child.
extern char** environ;

namespace studio {

std::filesystem::path StudioServerProcess::executable() { return STUDIO_SERVER_EXECUTABLE; }

StudioServerProcess::StudioServerProcess(Options options) : options_(std::move(options)) {
    std::filesystem::create_directories(options_.dataFolder);
    logFile_ = options_.dataFolder / "server.log";
    std::vector<std::string> arguments{executable().string(), "--port", std::to_string(options_.port), "--data", options_.dataFolder.string()};
    if (options_.seedDemo) arguments.emplace_back("--seed-demo");
    arguments.insert(arguments.end(), options_.extraArguments.begin(), options_.extraArguments.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(spawned));
    }

    constexpr std::string_view marker = "listening on 127.0.0.1:";
    const auto deadline = std::chrono::steady_clock::now() + options_.startTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = logText();
        if (const auto at = text.find(marker); at != std::string::npos) {
            port_ = std::stoi(text.substr(at + marker.size()));
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("studio-server exited before listening:\n" + text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string text = logText();
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw std::runtime_error("studio-server did not listen in time:\n" + text);
}

StudioServerProcess::~StudioServerProcess() {
    // kill with -1 would signal every process this user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::string StudioServerProcess::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string StudioServerProcess::logText() const {
    std::ifstream in(logFile_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool StudioServerProcess::waitForLog(std::string_view text, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Looking before checking the deadline gives even a zero timeout one look.
        if (logText().find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace studio
