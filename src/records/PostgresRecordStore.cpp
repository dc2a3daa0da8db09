/*
 * Runs SQL for SqlRecordStore on one libpq connection. Parameters go out as text through Run,
 * Check turns a failed result into SqlConflict or a RecordStoreError, and Field turns the text
 * that comes back into integers, doubles or strings. A transaction is Begin, then statements, then
 * Commit or Rollback. After the constructor only Begin connects again, so a connection lost in
 * mid-transaction makes the remaining statements fail instead of running them outside it.
 */
#include "records/PostgresRecordStore.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <memory>

namespace {

using Kind = RecordStoreError::Kind;

constexpr const char* kConnectTimeout = "10";  // seconds

// Any number; only this program takes it.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7315001)";

// Type oids of the results read as numbers.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701;

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Without a processor set by the program, libpq prints server notices to stderr.
void IgnoreNotice(void* /*arg*/, const char* /*message*/) {}

std::string Text(const SqlValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*i);
    }
    if (const auto* d = std::get_if<double>(&value)) {
        // The shortest text that reads back as the same double.
        char buffer[32];
        // The longest such text has 24 characters, as in -2.2250738585072014e-308, so 32 are
        // enough and ec needs no test.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return std::string(buffer, end);
    }
    return std::get<std::string>(value);
}

// The whole text must be the number: "12a" stops at the 'a', so `end` falls short and this throws,
// as it does for empty text and for a value too large for T.
template <class T>
T Number(const char* text, std::size_t size) {
    T value{};
    const auto [end, ec] = std::from_chars(text, text + size, value);
    if (ec != std::errc() || end != text + size) {
        throw RecordStoreError(Kind::Rejected, "PostgreSQL sent a malformed number");
    }
    return value;
}

class PostgresConnection : public SqlConnection {
  public:
    explicit PostgresConnection(std::string conninfo) : conninfo_(std::move(conninfo)) {
        Connect();
    }
    ~PostgresConnection() override { PQfinish(conn_); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // PQstatus tells what libpq last saw, without asking the server. A connection that dropped
    // while idle may pass the test; BEGIN then fails as Unavailable and the next Begin reconnects.
    void Begin(bool /*write*/) override {
        if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
            Connect();
        }
        Run("BEGIN", {});
    }
    void Commit() override {
        Result result = Run("COMMIT", {});
        // COMMIT of a failed transaction answers ROLLBACK.
        if (std::strcmp(PQcmdStatus(result.get()), "COMMIT") != 0) {
            throw RecordStoreError(Kind::Unavailable, "PostgreSQL rolled the transaction back");
        }
    }
    void Rollback() noexcept override {
        if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK) {
            PQclear(PQexec(conn_, "ROLLBACK"));
        }
    }

    std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlValue>& params) override {
        Result result = Run(std::string(sql), params);
        std::vector<SqlRow> rows;
        const int columns = PQnfields(result.get());
        for (int r = 0; r < PQntuples(result.get()); ++r) {
            SqlRow row;
            for (int c = 0; c < columns; ++c) {
                row.push_back(Field(result.get(), r, c));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // PQexec takes several statements separated by semicolons, which PQexecParams refuses.
    void ExecuteScript(std::string_view sql) override {
        Result result(PQexec(conn_, std::string(sql).c_str()));
        Check(result.get());
    }

    // The lock lasts until the transaction ends, so this belongs after Begin; outside a
    // transaction it would be released at once.
    void LockMigrations() override { Run(kMigrationLock, {}); }
    const SqlTypes& Types() const override {
        static constexpr SqlTypes kTypes = {"BIGSERIAL PRIMARY KEY", "BIGINT", "DOUBLE PRECISION"};
        return kTypes;
    }
    std::string_view RowLock() const override { return " FOR UPDATE"; }

  private:
    void Connect() {
        PQfinish(conn_);
        // A host that does not answer fails after kConnectTimeout instead of the system's
        // minutes; a connect_timeout in the string itself comes later and wins.
        const char* const keywords[] = {"connect_timeout", "dbname", nullptr};
        // The final 1 lets libpq expand a connection string given as dbname; with 0 the whole
        // string would be taken for a database name.
        const char* const values[] = {kConnectTimeout, conninfo_.c_str(), nullptr};
        conn_ = PQconnectdbParams(keywords, values, 1);
        if (conn_ == nullptr) {
            throw RecordStoreError(Kind::Unavailable,
                                   "cannot connect to PostgreSQL: out of memory");
        }
        if (PQstatus(conn_) != CONNECTION_OK) {
            // libpq's message names the host and the user, never the password.
            const std::string message = PQerrorMessage(conn_);
            // Done after the copy, since the message belongs to the connection. Null keeps the
            // destructor from freeing it twice and makes the next Begin try again.
            PQfinish(conn_);
            conn_ = nullptr;
            throw RecordStoreError(Kind::Unavailable, "cannot connect to PostgreSQL: " + message);
        }
        PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
    }

    Result Run(const std::string& sql, const std::vector<SqlValue>& params) {
        if (conn_ == nullptr) {
            throw RecordStoreError(Kind::Unavailable, "not connected to PostgreSQL");
        }
        std::vector<std::string> texts;
        // `values` points into these strings. Growing the vector would move them, and a short
        // string may keep its characters inside the object, so earlier pointers would dangle.
        texts.reserve(params.size());
        std::vector<const char*> values;
        for (const SqlValue& param : params) {
            if (SqlIsNull(param)) {
                values.push_back(nullptr);
            } else {
                texts.push_back(Text(param));
                values.push_back(texts.back().c_str());
            }
        }
        // The server infers the parameter types, and a null pointer sends NULL. The last 0 asks
        // for results as text, which Field relies on.
        Result result(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0));
        Check(result.get());
        return result;
    }

    void Check(PGresult* result) {
        const ExecStatusType status =
            result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            return;
        }
        // A failure libpq finds itself, such as a lost connection, has no SQLSTATE; the empty code
        // then ends as Unavailable.
        const char* state =
            result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state != nullptr ? state : "";
        std::string message = "PostgreSQL: ";
        message += result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(conn_);
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        // A duplicate key, a failed serialization and a deadlock. This test comes before the one
        // for class 23, which would otherwise take 23505 as Rejected.
        if (code == "23505" || code == "40001" || code == "40P01") {
            throw SqlConflict(message);
        }
        // Bad data (22), a broken rule (23), a statement the server refuses (42).
        if (PQstatus(conn_) == CONNECTION_OK &&
            (code.starts_with("22") || code.starts_with("23") || code.starts_with("42"))) {
            throw RecordStoreError(Kind::Rejected, message);
        }
        // What is left may pass with time, such as 53100, a full disk.
        throw RecordStoreError(Kind::Unavailable, message);
    }

    static SqlValue Field(PGresult* result, int row, int column) {
        if (PQgetisnull(result, row, column) != 0) {
            return {};
        }
        const char* text = PQgetvalue(result, row, column);
        const auto size = static_cast<std::size_t>(PQgetlength(result, row, column));
        switch (PQftype(result, column)) {
            case kBool:
                return std::int64_t{text[0] == 't' ? 1 : 0};
            case kInt2:
            case kInt4:
            case kInt8:
                return Number<std::int64_t>(text, size);
            case kFloat4:
            case kFloat8:
                return Number<double>(text, size);
            default:
                return std::string(text, size);
        }
    }

    std::string conninfo_;
    PGconn* conn_ = nullptr;
};

}  // namespace

// Connects while the base is built, so an unreachable server throws here.
PostgresRecordStore::PostgresRecordStore(const std::string& connection,
                                         const RecordStoreOptions& options)
    : SqlRecordStore(std::make_unique<PostgresConnection>(connection), options) {}

std::unique_ptr<SqlConnection> ConnectPostgres(const std::string& connection) {
    return std::make_unique<PostgresConnection>(connection);
}
