// One statement over a SqlConnection, used the way a prepared statement is: bind values by
// position, step through the rows, read columns, reset and run again. The statement runs at its
// first step; its rows are then read from memory.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sql_connection.h"

namespace studio {

/// A statement and, once stepped, its rows.
class SqlStatement {
public:
    SqlStatement(SqlConnection& connection, std::string sql) : connection_(&connection), sql_(std::move(sql)) {}

    /// Binds parameter `index` (from 1); binding again replaces the value.
    void bind(int index, SqlValue value) {
        if (index < 1) throw std::invalid_argument("parameters are numbered from 1");
        if (parameters_.size() < static_cast<std::size_t>(index)) parameters_.resize(static_cast<std::size_t>(index));
        parameters_[static_cast<std::size_t>(index) - 1] = std::move(value);
    }
    void bindText(int index, std::string_view text) { bind(index, std::string(text)); }
    void bindInt(int index, std::int64_t number) { bind(index, number); }
    void bindNull(int index) { bind(index, nullptr); }

    /// Runs the statement at the first call; answers whether a row is current, moving on to the
    /// next row at each later call. Throws std::runtime_error with the database's text.
    bool step() {
        if (!ran_) {
            result_ = connection_->run(sql_, parameters_);
            ran_ = true;
            row_ = 0;
        } else if (row_ < result_.rows.size()) {
            ++row_;
        }
        return row_ < result_.rows.size();
    }
    /// Runs a statement that answers no row.
    void run() { step(); }
    /// Forgets the rows so that the next step runs the statement again; the values stay bound.
    void reset() {
        ran_ = false;
        result_ = {};
    }

    int columnCount() const { return static_cast<int>(result_.columns.size()); }
    const std::string& columnName(int column) const { return result_.columns.at(static_cast<std::size_t>(column)); }
    const SqlValue& column(int column) const {
        return result_.rows.at(row_).at(static_cast<std::size_t>(column));
    }
    bool isNull(int column) const { return std::holds_alternative<std::nullptr_t>(this->column(column)); }
    std::int64_t integer(int column) const {
        const SqlValue& value = this->column(column);
        if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
        if (const auto* real = std::get_if<double>(&value)) return static_cast<std::int64_t>(*real);
        if (const auto* text = std::get_if<std::string>(&value)) return std::stoll(*text);
        return 0;
    }

private:
    SqlConnection* connection_;
    std::string sql_;
    std::vector<SqlValue> parameters_;
    SqlRows result_;
    std::size_t row_ = 0;
    bool ran_ = false;
};

}  // namespace studio
