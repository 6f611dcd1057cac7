#pragma once
// A statement held as text with named parameters, run on a TDatabase: the query object every
// module routine uses. Parameters come from the text (:name outside literals and comments) and start
// unassigned; a query's rows are kept whole, with a current row to navigate.

#include "db/database.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace db {

enum class ParamType { Unknown, Integer, Float, DateTime, Text, Blob };

class TParam {
public:
    explicit TParam(const QString& name) : m_name(name) {}
    const QString& name() const { return m_name; }
    ParamType dataType() const { return m_dataType; }
    void setDataType(ParamType type);
    bool assigned() const { return m_assigned; }
    const Value& value() const { return m_value; }
    // Sets the value, converted to the parameter's type when one is set. Null is kept as null.
    void setValue(const Value& value);
    void setAsFloat(double v) { setDataTypeAndValue(ParamType::Float, Value(v)); }
    void setAsInteger(std::int64_t v) { setDataTypeAndValue(ParamType::Integer, Value(v)); }
    void setAsString(const QString& v) { setDataTypeAndValue(ParamType::Text, Value(v)); }
    void setAsDateTime(DateTime v) { setDataTypeAndValue(ParamType::DateTime, Value(v)); }
    void clear(); // back to unassigned

private:
    void setDataTypeAndValue(ParamType type, const Value& value);
    QString m_name;
    ParamType m_dataType = ParamType::Unknown;
    Value m_value;
    bool m_assigned = false;
};

class TQuery;

// A column of a query. It reads the query's current row at each access, like the platform's
// fields: it follows navigation and reopening, and fails once the query is closed.
class TField {
public:
    TField(const TQuery* query, int column) : m_query(query), m_column(column) {}
    const QString& fieldName() const;
    FieldKind kind() const;
    const Value& value() const; // throws DatabaseError when the query is closed
    bool isNull() const { return value().isNull(); }
    QString asString() const { return value().asString(); }
    double asFloat() const { return value().asFloat(); }
    std::int64_t asInteger() const { return value().asInteger(); }
    DateTime asDateTime() const { return value().asDateTime(); }
    QByteArray asBlob() const { return value().asBlob(); }

private:
    const Column& column() const;
    const TQuery* m_query;
    int m_column;
};

class TQuery {
public:
    explicit TQuery(TDatabase* database = nullptr, const QString& sql = QString());
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    TDatabase* database() const { return m_database; }
    void setDatabase(TDatabase* database);

    // The statement text. Changing it closes the query and rebuilds the parameter list; values of
    // parameters whose names stay are kept.
    QString sql() const { return m_sqlLines.join(QLatin1Char('\n')); }
    const QStringList& sqlLines() const { return m_sqlLines; }
    void setSql(const QString& text);
    void setSqlLines(const QStringList& lines);
    void addSql(const QString& line);
    void clearSql();

    std::vector<TParam>& params() { return m_params; }
    TParam& paramByName(const QString& name); // throws DatabaseError when absent
    TParam* findParam(const QString& name);

    // Runs the statement and keeps its rows; the first row becomes current.
    void open();
    void close();
    // Open, and its database has not been closed (or its datasets closed) since it was opened.
    bool active() const { return isOpen(); }
    // Runs a statement that returns no rows; the rows it changed.
    long long execSql();

    bool eof() const { return !isOpen() || m_eof; }
    bool bof() const { return !isOpen() || m_bof; }
    bool isEmpty() const { return !isOpen() || m_result.rows.empty(); }
    int recordCount() const { return isOpen() ? static_cast<int>(m_result.rows.size()) : 0; }
    int recNo() const { return isOpen() ? m_row + 1 : 0; }
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row); // 0-based
    // Moves to the first row whose column equals the value (texts compared exactly, numbers
    // numerically); false and no move when none does.
    bool locate(const QString& column, const Value& value);

    const std::vector<Column>& columns() const { return m_result.columns; }
    TField fieldByName(const QString& name) const; // throws DatabaseError when absent
    std::optional<TField> findField(const QString& name) const;
    // The position of a column (the first of that name, without regard to case), or -1.
    int columnIndex(const QString& name) const;
    // The value of a column in the current row; null when the result is empty.
    const Value& currentValue(int column) const;
    const ResultSet& result() const { return m_result; }

    void setAfterScroll(std::function<void(TQuery&)> hook) { m_afterScroll = std::move(hook); }

    // A new query on the same database with the same text; parameters unassigned, closed.
    std::unique_ptr<TQuery> copyWithoutValues() const;

private:
    bool isOpen() const;
    void rebuildParams();
    std::vector<BoundParameter> boundParameters() const;
    void checkDatabase() const;
    void scrolled();

    TDatabase* m_database;
    QStringList m_sqlLines;
    std::vector<TParam> m_params;
    ResultSet m_result;
    bool m_active = false;
    // The database's connection generation, and the one the rows were read in: closing the database
    // (or its datasets) from any thread makes them unreadable without touching this object, and a
    // destroyed database is known as such.
    std::shared_ptr<const std::atomic<std::uint64_t>> m_generation;
    std::uint64_t m_openedGeneration = 0;
    bool m_bof = true;
    bool m_eof = true;
    int m_row = 0;
    std::function<void(TQuery&)> m_afterScroll;
};

} // namespace db
