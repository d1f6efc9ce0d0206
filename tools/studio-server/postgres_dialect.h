// The few differences between SQLite's spelling of the studio's SQL and PostgreSQL's, in one
// place: placeholders, the integer keys, the audit's time stamp, and the camelCase column names.
#pragma once

#include <string>
#include <string_view>

namespace studio {

/// `sql` as PostgreSQL reads it: `?N` and `?` become `$N`; an integer primary key becomes an
/// identity column; SQLite's UTC time stamp becomes PostgreSQL's of the same text; and every
/// bare word of both lower and upper case letters (a camelCase column such as packageName) is
/// quoted, so PostgreSQL keeps its case as SQLite does. Text in quotes is left as it is.
std::string postgresSql(std::string_view sql);

}  // namespace studio
