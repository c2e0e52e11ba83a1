#include "package_paxnumbers.h"
#include "package_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

namespace interfaces::detail {

namespace {

enum class Form { Whole, Seconds, Pairs };

struct NumberKey {
    std::string_view key;
    Form form;
    std::uint64_t max; // of a whole number, or the whole seconds
};

constexpr std::uint64_t kInt64 = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kUint32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kInt = std::numeric_limits<int>::max();

// Every numeric keyword a tar reader takes from a pax header, with the
// largest value it holds unchanged: sizes and offsets are 64-bit signed,
// user and group ids 32-bit (uid_t), link counts 32-bit, and the sparse
// format's version numbers are read into an int. Ordered by the keyword's
// length, so that the search for a record's keyword takes a few steps: a
// header may hold a million records.
constexpr NumberKey kNumberKeys[] = {
    {"gid", Form::Whole, kUint32},
    {"uid", Form::Whole, kUint32},
    {"size", Form::Whole, kInt64},
    {"atime", Form::Seconds, kInt64},
    {"ctime", Form::Seconds, kInt64},
    {"mtime", Form::Seconds, kInt64},
    {"SCHILY.dev", Form::Whole, kInt64},
    {"SCHILY.ino", Form::Whole, kInt64},
    {"SCHILY.nlink", Form::Whole, kUint32},
    {"GNU.sparse.map", Form::Pairs, kInt64},
    {"GNU.sparse.size", Form::Whole, kInt64},
    {"SCHILY.devmajor", Form::Whole, kInt64},
    {"SCHILY.devminor", Form::Whole, kInt64},
    {"SCHILY.realsize", Form::Whole, kInt64},
    {"GNU.sparse.major", Form::Whole, kInt},
    {"GNU.sparse.minor", Form::Whole, kInt},
    {"GNU.sparse.offset", Form::Whole, kInt64},
    {"GNU.sparse.numbytes", Form::Whole, kInt64},
    {"GNU.sparse.realsize", Form::Whole, kInt64},
    {"GNU.sparse.numblocks", Form::Whole, kInt64},
    {"LIBARCHIVE.creationtime", Form::Seconds, kInt64},
};

constexpr bool orderedByLength() {
    for (std::size_t i = 1; i < std::size(kNumberKeys); ++i)
        if (kNumberKeys[i - 1].key.size() > kNumberKeys[i].key.size())
            return false;
    return true;
}
static_assert(orderedByLength());

// Whether `digits` is one or more decimal digits of a value up to `max`;
// `tooLarge` tells when only the range is wrong.
bool wholeNumber(std::string_view digits, std::uint64_t max, bool &tooLarge,
                 std::uint64_t *out = nullptr) {
    if (digits.empty())
        return false;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (value > (max - digit) / 10) {
            tooLarge = true;
            return false;
        }
        value = value * 10 + digit;
    }
    if (out)
        *out = value;
    return true;
}

bool allDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether `value` is a sound value of `number`; `tooLarge` as wholeNumber.
bool soundValue(const NumberKey &number, std::string_view value, bool &tooLarge) {
    switch (number.form) {
    case Form::Whole:
        return wholeNumber(value, number.max, tooLarge);
    case Form::Seconds: {
        // A time before 1970 is negative (GNU tar writes mtime=-1 so). A
        // fraction may hold more digits than any number: only its form counts.
        if (!value.empty() && value.front() == '-')
            value.remove_prefix(1);
        const std::size_t point = value.find('.');
        return wholeNumber(value.substr(0, point), number.max, tooLarge) &&
               (point == std::string_view::npos || allDigits(value.substr(point + 1)));
    }
    case Form::Pairs: {
        std::size_t numbers = 0;
        for (std::size_t start = 0;; ++numbers) {
            const std::size_t comma = value.find(',', start);
            if (!wholeNumber(value.substr(start, comma - start), number.max, tooLarge))
                return false;
            if (comma == std::string_view::npos)
                return numbers % 2 == 1; // the last number is not counted
            start = comma + 1;
        }
    }
    }
    return false;
}

const char *formText(Form form) {
    switch (form) {
    case Form::Whole:
        return "a whole number";
    case Form::Seconds:
        return "a number of seconds (maybe '-', digits, then maybe '.' and digits)";
    case Form::Pairs:
        return "pairs of whole numbers separated by commas";
    }
    return "";
}

std::string faultOf(const NumberKey &number, std::string_view value, bool tooLarge) {
    return "a pax extended header gives " + std::string(number.key) + " " + quote(value) +
           (tooLarge ? ", which is larger than " + std::to_string(number.max)
                     : std::string(", which is not ") + formText(number.form));
}

const NumberKey *numberKey(std::string_view key) {
    const auto *number =
        std::lower_bound(std::begin(kNumberKeys), std::end(kNumberKeys), key.size(),
                         [](const NumberKey &n, std::size_t size) { return n.key.size() < size; });
    for (; number != std::end(kNumberKeys) && number->key.size() == key.size(); ++number)
        if (number->key == key)
            return number;
    return nullptr;
}

} // namespace

std::string paxNumberFault(std::string_view body, std::optional<std::uint64_t> &size) {
    body = body.substr(0, body.find('\0'));
    // Records are "<length> <key>=<value>\n", the length counting the whole
    // record; the first malformed record ends what is checked here.
    while (!body.empty()) {
        std::size_t length = 0, i = 0;
        for (; i < body.size() && body[i] >= '0' && body[i] <= '9' && length <= body.size(); ++i)
            length = length * 10 + static_cast<std::size_t>(body[i] - '0');
        if (i == 0 || i == body.size() || body[i] != ' ' || length > body.size() ||
            length < i + 2 || body[length - 1] != '\n')
            return "";
        const std::string_view record = body.substr(i + 1, length - i - 2);
        body.remove_prefix(length);
        const std::size_t equals = record.find('=');
        if (equals == 0 || equals == std::string_view::npos)
            return "";
        const NumberKey *number = numberKey(record.substr(0, equals));
        const std::string_view value = record.substr(equals + 1);
        bool tooLarge = false;
        if (number && !soundValue(*number, value, tooLarge))
            return faultOf(*number, value, tooLarge);
        if (number && number->key == "size") {
            std::uint64_t stated = 0;
            wholeNumber(value, number->max, tooLarge, &stated);
            size = stated;
        }
    }
    return "";
}

} // namespace interfaces::detail
