// XML mapping of records by their field lists: the root element is named after the record type,
// each field is a child element of the same name in declaration order, a list holds one element
// per item named after the item's record type.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include <pugixml.hpp>

#include "promo/record_errors.h"
#include "promo/record_fields.h"
#include "promo/text_excerpt.h"

namespace promo {

namespace detail {
/// Reads a whole number from an element's text; `path` names the element in error texts.
int readXmlInt(const pugi::xml_node& element, const std::string& path);
/// Parses a whole XML document, turning a parse failure into a RecordParseError.
void parseXmlDocument(pugi::xml_document& document, std::string_view text);
/// The document as text with an XML declaration.
std::string xmlDocumentText(const pugi::xml_document& document);
}  // namespace detail

template <SerializableRecord R>
void writeRecordXml(pugi::xml_node element, const R& record);

template <SerializableRecord R>
R readRecordXml(const pugi::xml_node& element, const std::string& path);

namespace detail {

template <class T>
void writeXmlValue(pugi::xml_node element, const T& value) {
    if constexpr (IsRecordList<T>::value) {
        for (const auto& item : value) {
            using Item = typename T::value_type;
            writeRecordXml(element.append_child(std::string(Item::recordName).c_str()), item);
        }
    } else if constexpr (SerializableRecord<T>) {
        writeRecordXml(element, value);
    } else if constexpr (std::is_same_v<T, int>) {
        element.text().set(value);
    } else {
        static_assert(std::is_same_v<T, std::string>,
                      "record fields are whole numbers, texts, records or lists of records");
        element.text().set(value.c_str());
    }
}

template <class T>
void readXmlValue(const pugi::xml_node& element, T& out, const std::string& path) {
    if constexpr (IsRecordList<T>::value) {
        using Item = typename T::value_type;
        const std::string itemName(Item::recordName);
        out.clear();
        for (const pugi::xml_node item : element.children(itemName.c_str())) {
            out.push_back(readRecordXml<Item>(item, path + "." + itemName));
        }
    } else if constexpr (SerializableRecord<T>) {
        out = readRecordXml<T>(element, path);
    } else if constexpr (std::is_same_v<T, int>) {
        out = readXmlInt(element, path);
    } else {
        static_assert(std::is_same_v<T, std::string>,
                      "record fields are whole numbers, texts, records or lists of records");
        out = element.text().get();
    }
}

}  // namespace detail

/// Writes the record's fields as child elements of `element`.
template <SerializableRecord R>
void writeRecordXml(pugi::xml_node element, const R& record) {
    forEachField(record, [&](std::string_view name, const auto& member) {
        detail::writeXmlValue(element.append_child(std::string(name).c_str()), member);
    });
}

/// Builds a fresh record from the child elements of `element`; a missing child leaves the field
/// at the new record's default, unknown children are ignored.
template <SerializableRecord R>
R readRecordXml(const pugi::xml_node& element, const std::string& path) {
    R record{};
    forEachField(record, [&](std::string_view name, auto& member) {
        const std::string childName(name);
        const pugi::xml_node child = element.child(childName.c_str());
        if (child) detail::readXmlValue(child, member, path + "." + childName);
    });
    return record;
}

/// The record as an XML document whose root element is named after the record type.
template <SerializableRecord R>
std::string recordXmlText(const R& record) {
    pugi::xml_document document;
    writeRecordXml(document.append_child(std::string(R::recordName).c_str()), record);
    return detail::xmlDocumentText(document);
}

/// Parses an XML document written by recordXmlText. Throws RecordParseError when the text is not
/// well-formed, its root element is not named after the record type, or a number does not parse.
template <SerializableRecord R>
R parseRecordXml(std::string_view text) {
    pugi::xml_document document;
    detail::parseXmlDocument(document, text);
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != R::recordName) {
        throw RecordParseError("XML root element is <" + excerpt(root.name(), 60) + ">, expected <" +
                               std::string(R::recordName) + ">");
    }
    return readRecordXml<R>(root, std::string(R::recordName));
}

}  // namespace promo
