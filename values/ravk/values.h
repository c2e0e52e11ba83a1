// Dynamic values shared by every deliverable and the platform layer.
//
// Records are plain string-keyed maps and lists that keep insertion order
// (nlohmann::ordered_json). "No result" is an empty std::optional, a step's
// three-way answer is std::optional<bool>, and keyword arguments are an
// object in which an absent keyword simply does not appear.
#pragma once

#include "export.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>

namespace ravk {

using Value = nlohmann::ordered_json;

// Three-way step result: true, false, or empty (no value).
using StepResult = std::optional<bool>;

// A map lacks the key asked for.
class RAVK_EXPORT KeyError : public std::out_of_range {
public:
    explicit KeyError(const std::string &key) : std::out_of_range(key), key_(key) {}
    const std::string &key() const noexcept { return key_; }

private:
    std::string key_;
};

// A value is of a kind the operation cannot take.
class RAVK_EXPORT TypeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The value under `key`; KeyError when the map lacks it, TypeError when
// `map` is no map at all.
inline const Value &at(const Value &map, const std::string &key) {
    if (!map.is_object())
        throw TypeError("'" + std::string(map.type_name()) + "' object is not subscriptable by '" +
                        key + "'");
    auto it = map.find(key);
    if (it == map.end())
        throw KeyError(key);
    return *it;
}

// The text held by `v`; TypeError for anything else.
inline const std::string &text(const Value &v) {
    if (!v.is_string())
        throw TypeError("expected a text, got " + std::string(v.type_name()));
    return v.get_ref<const std::string &>();
}

// The list held by `v`; TypeError for anything else.
inline const Value &list(const Value &v) {
    if (!v.is_array())
        throw TypeError("expected a list, got " + std::string(v.type_name()));
    return v;
}

// Deepest nesting of lists and maps that parseJson accepts. The parser
// itself keeps its own stack, but copying, comparing and writing a value
// recurse once per level, so a file nested 100,000 levels deep would
// overflow the stack later, far from its reading. The records of this
// system nest a few levels.
inline constexpr int kMaxJsonDepth = 64;

// A JSON text nests lists and maps deeper than kMaxJsonDepth.
class RAVK_EXPORT JsonTooDeep : public std::runtime_error {
public:
    JsonTooDeep()
        : std::runtime_error("lists and maps nested deeper than " + std::to_string(kMaxJsonDepth) +
                             " levels") {}
};

// `text` parsed as JSON: Value::parse_error when it is no JSON, JsonTooDeep
// as soon as it nests deeper than kMaxJsonDepth.
inline Value parseJson(const std::string &text) {
    return Value::parse(text, [](int depth, Value::parse_event_t event, Value &) {
        if (depth >= kMaxJsonDepth && (event == Value::parse_event_t::object_start ||
                                       event == Value::parse_event_t::array_start))
            throw JsonTooDeep();
        return true;
    });
}

// Truth value as a scripting language sees it: null, false, zero and empty
// texts, lists and maps are false; everything else is true.
inline bool truthy(const Value &v) {
    switch (v.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
        return false;
    case Value::value_t::boolean:
        return v.get<bool>();
    case Value::value_t::number_integer:
        return v.get<long long>() != 0;
    case Value::value_t::number_unsigned:
        return v.get<unsigned long long>() != 0;
    case Value::value_t::number_float:
        return v.get<double>() != 0.0;
    case Value::value_t::string:
        return !v.get_ref<const std::string &>().empty();
    case Value::value_t::array:
    case Value::value_t::object:
    case Value::value_t::binary:
        return !v.empty();
    }
    return false;
}

} // namespace ravk
