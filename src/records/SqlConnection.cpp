/*
 * Reads typed values out of database columns by asking which alternative the variant holds, and
 * throws when it is not one the reader accepts.
 */
#include "records/SqlConnection.h"

namespace {

[[noreturn]] void WrongType(const char* wanted) {
    throw RecordStoreError(RecordStoreError::Kind::Rejected,
                           std::string("the database holds a value that is not ") + wanted);
}

}  // namespace

std::int64_t SqlInt(const SqlValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        return *i;
    }
    WrongType("an integer");
}

double SqlReal(const SqlValue& value) {
    if (const auto* d = std::get_if<double>(&value)) {
        return *d;
    }
    // Integers are accepted as reals, so a stored 1500 reads as 1500.0. SqlInt does not do the
    // reverse: it refuses a double, even a whole one.
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        return static_cast<double>(*i);
    }
    WrongType("a number");
}

// The reference points into `value`, so it must not outlive the row that holds it.
const std::string& SqlText(const SqlValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) {
        return *s;
    }
    WrongType("a text");
}

bool SqlIsNull(const SqlValue& value) {
    return std::holds_alternative<std::monostate>(value);
}
