// A throw-away PostgreSQL server for tests: Debian's initdb and pg_ctl make a cluster in a
// temporary folder and start it on a free loopback port, as the postgres user when the tests run
// as root (PostgreSQL refuses to run as root); it is stopped and removed when the process ends.
#pragma once

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "temp_folder.h"

namespace testsupport {

/// One running cluster; `shared()` starts it at first use.
class PostgresCluster {
public:
    /// The cluster of this test process, started on first use; throws std::runtime_error when
    /// PostgreSQL's programs are missing or the server does not start.
    static PostgresCluster& shared() {
        static PostgresCluster cluster;
        return cluster;
    }

    /// The address of a database of the cluster (made by the caller with `createDatabaseSql`).
    std::string address(const std::string& database) const {
        return "postgresql://weighin@127.0.0.1:" + std::to_string(port_) + "/" + database;
    }
    /// A new database name, unique in this process.
    std::string freshDatabaseName() {
        static std::atomic<int> next{0};
        return "weighin_" + std::to_string(::getpid()) + "_" + std::to_string(next++);
    }
    /// Makes an empty database and answers its address.
    std::string createDatabase() {
        const std::string name = freshDatabaseName();
        run(bin_ / "psql", "-q -X -h 127.0.0.1 -p " + std::to_string(port_) + " -U weighin -d postgres -c 'CREATE DATABASE " + name + "'");
        return address(name);
    }
    int port() const { return port_; }

    ~PostgresCluster() {
        if (started_) {
            const std::string command = asOwner() + (bin_ / "pg_ctl").string() + " -D " + (folder_.path() / "data").string() +
                                        " -m immediate -w -t 20 stop >/dev/null 2>&1";
            [[maybe_unused]] const int ignored = std::system(command.c_str());
        }
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

private:
    PostgresCluster() : folder_("weighin-postgres") {
        bin_ = programsFolder();
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (!user) user = ::getpwnam("nobody");
            if (!user) throw std::runtime_error("no user to run PostgreSQL as");
            owner_ = user->pw_name;
            std::filesystem::permissions(folder_.path(), std::filesystem::perms::all);
            if (::chown(folder_.path().c_str(), user->pw_uid, user->pw_gid) != 0) throw std::runtime_error("cannot hand the cluster's folder over");
        }
        const auto data = folder_.path() / "data";
        run(bin_ / "initdb", "-D " + data.string() + " -U weighin --auth=trust -E UTF8 --no-sync --no-instructions");
        // A few tries: another process may take the free port between our look and the start.
        for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
            port_ = freePort();
            const std::string options = "-p " + std::to_string(port_) + " -k " + folder_.path().string() +
                                        " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c max_connections=200";
            started_ = runs(bin_ / "pg_ctl", "-D " + data.string() + " -o '" + options + "' -w -t 30 -l " +
                                                 (folder_.path() / "server.log").string() + " start");
        }
        if (!started_) throw std::runtime_error("PostgreSQL did not start:\n" + readText(folder_.path() / "server.log"));
        // Should this process die without its destructors (a crash, ctest's timeout), a watcher
        // stops the server and removes its folder a second after.
        const std::string watcher = "(while kill -0 " + std::to_string(::getpid()) + " 2>/dev/null; do sleep 1; done; " +
                                    asOwner() + (bin_ / "pg_ctl").string() + " -D " + data.string() +
                                    " -m immediate stop; rm -rf " + folder_.path().string() + ") </dev/null >/dev/null 2>&1 &";
        [[maybe_unused]] const int ignored = std::system(watcher.c_str());
    }

    static std::filesystem::path programsFolder() {
        std::filesystem::path best;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
            if (std::filesystem::exists(entry.path() / "bin" / "initdb")) best = std::max(best, entry.path() / "bin");
        }
        if (best.empty()) throw std::runtime_error("PostgreSQL's programs are not installed (scripts/install-deps.sh)");
        return best;
    }

    static int freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

    static std::string readText(const std::filesystem::path& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string asOwner() const { return owner_.empty() ? "" : "runuser -u " + owner_ + " -- "; }

    bool runs(const std::filesystem::path& program, const std::string& arguments) const {
        const auto log = folder_.path() / "command.log";
        const std::string command = "cd / && " + asOwner() + program.string() + " " + arguments + " >" + log.string() + " 2>&1";
        return std::system(command.c_str()) == 0;
    }
    void run(const std::filesystem::path& program, const std::string& arguments) const {
        if (!runs(program, arguments)) {
            throw std::runtime_error(program.filename().string() + " failed:\n" + readText(folder_.path() / "command.log"));
        }
    }

    TempFolder folder_;
    std::filesystem::path bin_;
    std::string owner_;
    int port_ = 0;
    bool started_ = false;
};

}  // namespace testsupport
