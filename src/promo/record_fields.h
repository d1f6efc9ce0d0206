// Field lists of the studio layer's serializable records: one table of names and member
// pointers per record, read by both the JSON and the XML mapping.
#pragma once

#include <concepts>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace promo {

/// One mapped field of a record: the member name used in JSON and XML, and the member itself.
template <class Owner, class Value>
struct Field {
    std::string_view name;
    Value Owner::*member;
};

/// Lets `Field{"name", &Record::member}` deduce its types on compilers without aggregate deduction.
template <class Owner, class Value>
Field(std::string_view, Value Owner::*) -> Field<Owner, Value>;

/// A record whose public fields are listed by `fields()` (a tuple of `Field`s in declaration
/// order) and whose type name, used as the XML root element, is `recordName`.
template <class T>
concept SerializableRecord = std::default_initializable<T> && requires {
    { T::recordName } -> std::convertible_to<std::string_view>;
    T::fields();
};

/// True for `std::vector<T>`; the list fields of records.
template <class T>
struct IsRecordList : std::false_type {};
template <class T>
struct IsRecordList<std::vector<T>> : std::true_type {};

/// Calls `visit(name, member)` for every field of `record`, in declaration order. The member is
/// passed as a reference with the constness of `record`.
template <class Record, class Visit>
void forEachField(Record& record, Visit&& visit) {
    using Plain = std::remove_const_t<Record>;
    std::apply([&](const auto&... field) { (visit(field.name, record.*(field.member)), ...); }, Plain::fields());
}

}  // namespace promo
