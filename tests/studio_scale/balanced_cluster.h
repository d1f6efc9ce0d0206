// Three studio-server instances over one database of the test process's PostgreSQL cluster, with
// nginx in front, started by the deployment's own script on loopback and stopped at the end; the
// instances' request logs tell which one answered what.
#pragma once

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

#include "postgres_cluster.h"
#include "temp_folder.h"

namespace scaletest {

/// The running cluster.
class BalancedCluster {
public:
    static constexpr int kInstances = 3;

    /// Starts the instances (the first seeds the demo rows) and nginx; throws std::runtime_error
    /// when the script fails.
    explicit BalancedCluster(int cacheBoundMs) {
        const std::string database = testsupport::PostgresCluster::shared().createDatabase();
        first_ = freeRun(kInstances + 1);
        const std::string command = std::string(WEIGHIN_STUDIO_CLUSTER) + " start " + run().string() +
                                    " --server " + WEIGHIN_STUDIO_SERVER + " --instances " +
                                    std::to_string(kInstances) + " --database " + database + " --listen " +
                                    balancerAddress() + " --first-port " + std::to_string(first_) +
                                    " --seed-demo -- --cache-bound-ms " + std::to_string(cacheBoundMs) + " >" +
                                    (folder_.path() / "start.log").string() + " 2>&1";
        started_ = true;
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("the cluster did not start: " + read(folder_.path() / "start.log"));
        }
    }
    ~BalancedCluster() {
        if (!started_) return;
        const std::string command = std::string(WEIGHIN_STUDIO_CLUSTER) + " stop " + run().string() + " >/dev/null 2>&1";
        [[maybe_unused]] const int ignored = std::system(command.c_str());
    }
    BalancedCluster(const BalancedCluster&) = delete;
    BalancedCluster& operator=(const BalancedCluster&) = delete;

    /// "127.0.0.1:PORT" of nginx.
    std::string balancerAddress() const { return "127.0.0.1:" + std::to_string(first_ + kInstances); }
    std::string balancerUrl() const { return "http://" + balancerAddress(); }
    /// The port of instance `n` (1 to 3).
    int instancePort(int n) const { return first_ + n - 1; }
    /// Everything instance `n` has logged so far.
    std::string instanceLog(int n) const { return read(run() / ("instance-" + std::to_string(n) + ".log")); }
    std::filesystem::path tokenFile() const { return run() / "operator-token"; }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path run() const { return folder_.path() / "run"; }

    // `count` consecutive free loopback ports below the kernel's range for outgoing connections,
    // so no client of a test running beside this one takes one between this look and the start.
    static int freeRun(int count) {
        int low = 32768;
        std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low;
        std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<int> pick(10000, std::max(10001, low - count));
        for (int attempt = 0; attempt < 200; ++attempt) {
            const int start = pick(random);
            bool free = true;
            for (int port = start; port < start + count && free; ++port) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = htons(static_cast<uint16_t>(port));
                free = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
                if (fd >= 0) ::close(fd);
            }
            if (free) return start;
        }
        throw std::runtime_error("no free run of loopback ports");
    }

    testsupport::TempFolder folder_{"weighin-balanced"};
    int first_ = 0;
    bool started_ = false;
};

}  // namespace scaletest
