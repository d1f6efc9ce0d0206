// The two stores a studio-server can keep its tables in, for tests that run the same cases over
// both: a SQLite file in the server's data folder, and a fresh database in the test process's
// own PostgreSQL cluster.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "postgres_cluster.h"

namespace testsupport {

/// Where a server keeps its tables.
enum class Store { Sqlite, Postgres };

/// Both stores, for INSTANTIATE_TEST_SUITE_P.
inline const std::vector<Store> kStores{Store::Sqlite, Store::Postgres};

/// A store's name in a test's name.
inline std::string storeName(const ::testing::TestParamInfo<Store>& info) {
    return info.param == Store::Sqlite ? "Sqlite" : "Postgres";
}

/// The database of one server: the arguments that point it there and the address to read it with.
struct StoreDatabase {
    std::vector<std::string> arguments;
    std::string address;
};

/// A new, empty database in `store` for a server whose data folder is `dataFolder`.
inline StoreDatabase storeDatabase(Store store, const std::filesystem::path& dataFolder) {
    if (store == Store::Sqlite) return {{}, (dataFolder / "studio.db").string()};
    std::string address = PostgresCluster::shared().createDatabase();
    return {{"--database", address}, address};
}

}  // namespace testsupport
