/*
 * Keeps a statement as lines of text, derives its named parameters, runs it through the database
 * and walks a cursor over rows held in memory. A change of text closes the query and rebuilds the
 * parameter list, while open() and execSql() gather the assigned values and hand both to the
 * database. open() also records the database's connection generation, and the rows count as
 * readable only while that number is unchanged. Fields hold just the query and a column position,
 * so they read whatever row is current at the time of access.
 */
#include "db/query.h"

#include "common/conventions.h"
#include "db/dialect.h"
#include "db/errors.h"

namespace db {

namespace {

// Null passes through whatever the type. A failed conversion is rethrown as DatabaseError, so
// callers have one kind of error to handle.
Value convertTo(ParamType type, const Value& value) {
    if (value.isNull())
        return value;
    try {
        switch (type) {
        case ParamType::Unknown:
            return value;
        case ParamType::Integer:
            return Value(value.asInteger());
        case ParamType::Float:
            return Value(value.asFloat());
        case ParamType::DateTime:
            return Value(value.asDateTime());
        case ParamType::Text:
            return Value(value.asString());
        case ParamType::Blob:
            return Value(value.asBlob());
        }
    } catch (const common::ConversionError& error) {
        throw DatabaseError(QString::fromStdString(error.what()));
    }
    return value;
}

bool sameValue(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const bool aNumeric = a.isNumber() || a.kind() == ValueKind::DateTime;
    const bool bNumeric = b.isNumber() || b.kind() == ValueKind::DateTime;
    if (aNumeric && bNumeric)
        return a.asFloat() == b.asFloat();
    return a.asString() == b.asString();
}

} // namespace

void TParam::setDataType(ParamType type) {
    m_dataType = type;
    if (m_assigned)
        m_value = convertTo(type, m_value);
}

void TParam::setValue(const Value& value) {
    // Converted before anything is stored: if the conversion throws, the former value and assigned
    // flag stay as they were.
    m_value = convertTo(m_dataType, value);
    m_assigned = true;
}

// No conversion here: the setAs... callers build the value from the C++ type that goes with the
// parameter type.
void TParam::setDataTypeAndValue(ParamType type, const Value& value) {
    m_dataType = type;
    m_value = value;
    m_assigned = true;
}

// The data type stays, so the next setValue() still converts to it.
void TParam::clear() {
    m_value = Value();
    m_assigned = false;
}

TQuery::TQuery(TDatabase* database, const QString& sql) : m_database(nullptr) {
    setDatabase(database);
    if (!sql.isEmpty())
        setSql(sql);
}

void TQuery::setDatabase(TDatabase* database) {
    close();
    m_database = database;
    // The counter is shared, not owned by the database alone, so it can still be read after the
    // database object is gone.
    m_generation = database ? database->connectionGeneration() : nullptr;
}

bool TQuery::isOpen() const {
    // A query opened at generation 4 reads as closed once the counter is 5, even though m_active
    // is still true and the rows are still in memory.
    return m_active && m_generation && m_generation->load() == m_openedGeneration;
}

void TQuery::setSql(const QString& text) {
    setSqlLines(text.split(QLatin1Char('\n')));
}

void TQuery::setSqlLines(const QStringList& lines) {
    close();
    m_sqlLines = lines;
    rebuildParams();
}

void TQuery::addSql(const QString& line) {
    close();
    m_sqlLines.append(line);
    rebuildParams();
}

void TQuery::clearSql() {
    close();
    m_sqlLines.clear();
    rebuildParams();
}

// Goes from ":a :b" to ":b :c" with b's type and value kept and c unassigned. The new list is
// built aside because findParam() searches the old one until the final move.
void TQuery::rebuildParams() {
    std::vector<TParam> rebuilt;
    for (const QString& name : dialect::parameterNames(sql())) {
        TParam param(name);
        if (const TParam* old = findParam(name))
            param = *old;
        rebuilt.push_back(param);
    }
    m_params = std::move(rebuilt);
}

TParam* TQuery::findParam(const QString& name) {
    for (TParam& param : m_params)
        if (param.name().compare(name, Qt::CaseInsensitive) == 0)
            return &param;
    return nullptr;
}

TParam& TQuery::paramByName(const QString& name) {
    if (TParam* param = findParam(name))
        return *param;
    throw DatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

// An assigned null is bound like any value; only a parameter that was never set, or was cleared,
// stops the statement before it reaches the database.
std::vector<BoundParameter> TQuery::boundParameters() const {
    std::vector<BoundParameter> bound;
    bound.reserve(m_params.size());
    for (const TParam& param : m_params) {
        if (!param.assigned())
            throw DatabaseError(QStringLiteral("Parâmetro '%1' sem valor").arg(param.name()));
        bound.push_back({param.name(), param.value()});
    }
    return bound;
}

void TQuery::checkDatabase() const {
    // The counter is tested before m_database is used, since that pointer may refer to a destroyed
    // object.
    if (!m_database || m_generation->load() == TDatabase::kDestroyed)
        throw DatabaseError(QStringLiteral("Consulta sem banco de dados"));
}

void TQuery::open() {
    checkDatabase();
    close();
    // Read before the statement runs: if the database is closed meanwhile, the numbers differ and
    // the new rows count as closed.
    m_openedGeneration = m_generation->load();
    m_result = m_database->execute(sql(), boundParameters());
    m_active = true;
    m_row = 0;
    m_bof = true;
    m_eof = m_result.rows.empty();
    scrolled();
}

void TQuery::close() {
    m_active = false;
    m_result = ResultSet();
    m_row = 0;
    m_bof = true;
    m_eof = true;
}

long long TQuery::execSql() {
    checkDatabase();
    close();
    return m_database->execute(sql(), boundParameters()).rowsAffected;
}

void TQuery::scrolled() {
    // Called after the position is updated, so the hook may read the new current row. A hook that
    // navigates comes back in here.
    if (m_afterScroll)
        m_afterScroll(*this);
}

void TQuery::first() {
    if (!isOpen())
        return;
    m_row = 0;
    m_bof = true;
    m_eof = m_result.rows.empty();
    scrolled();
}

void TQuery::next() {
    // eof() is also true for a closed or empty query, so a current row exists below.
    if (eof())
        return;
    // Like the platform's datasets, moving past the last row sets EOF and keeps the last row current.
    if (m_row + 1 >= static_cast<int>(m_result.rows.size())) {
        m_eof = true;
        return;
    }
    ++m_row;
    m_bof = false;
    scrolled();
}

void TQuery::prior() {
    if (!isOpen() || m_result.rows.empty())
        return;
    // After next() has run past the end of three rows, row 2 is still current; prior() clears EOF
    // and moves to row 1.
    m_eof = false;
    if (m_row <= 0) {
        m_bof = true;
        return;
    }
    --m_row;
    scrolled();
}

void TQuery::last() {
    if (!isOpen() || m_result.rows.empty())
        return;
    m_row = static_cast<int>(m_result.rows.size()) - 1;
    m_bof = m_row == 0;
    m_eof = false;
    scrolled();
}

void TQuery::moveTo(int row) {
    if (!isOpen() || row < 0 || row >= static_cast<int>(m_result.rows.size()))
        return;
    m_row = row;
    m_bof = row == 0;
    m_eof = false;
    scrolled();
}

bool TQuery::locate(const QString& column, const Value& value) {
    if (!isOpen())
        return false;
    const int index = columnIndex(column);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(column));
    // The search starts at the first row, not the current one, and a match fires the scroll hook
    // through moveTo().
    for (int r = 0; r < static_cast<int>(m_result.rows.size()); ++r) {
        if (sameValue(m_result.rows[r][index], value)) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

int TQuery::columnIndex(const QString& name) const {
    for (size_t c = 0; c < m_result.columns.size(); ++c)
        if (m_result.columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(c);
    return -1;
}

const Value& TQuery::currentValue(int column) const {
    // Static, so that a reference to it can be returned for an empty result.
    static const Value nullValue;
    if (!isOpen())
        throw DatabaseError(QStringLiteral("Consulta fechada: campo indisponível"));
    if (column < 0 || column >= static_cast<int>(m_result.columns.size()))
        throw DatabaseError(QStringLiteral("Campo de número %1 não existe nesta consulta").arg(column));
    // An empty result still has its fields; they read as null.
    return m_result.rows.empty() ? nullValue : m_result.rows[m_row][column];
}

std::optional<TField> TQuery::findField(const QString& name) const {
    if (!isOpen())
        return std::nullopt;
    const int index = columnIndex(name);
    if (index < 0)
        return std::nullopt;
    return TField(this, index);
}

TField TQuery::fieldByName(const QString& name) const {
    if (auto field = findField(name))
        return *field;
    // findField() gives nothing for both a closed query and an unknown column; the two are told
    // apart here for the message.
    if (!isOpen())
        throw DatabaseError(QStringLiteral("Consulta fechada: campo '%1' indisponível").arg(name));
    throw DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(name));
}

const Column& TField::column() const {
    const std::vector<Column>& columns = m_query->columns();
    // The query may have been reopened with fewer columns since this field was made, so its
    // position is checked again.
    if (!m_query->active() || m_column >= static_cast<int>(columns.size()))
        throw DatabaseError(QStringLiteral("Consulta fechada: campo indisponível"));
    return columns[m_column];
}

const QString& TField::fieldName() const {
    return column().name;
}
FieldKind TField::kind() const {
    return column().kind;
}
const Value& TField::value() const {
    return m_query->currentValue(m_column);
}

std::unique_ptr<TQuery> TQuery::copyWithoutValues() const {
    auto copy = std::make_unique<TQuery>(m_database);
    copy->setSqlLines(m_sqlLines); // a fresh query: its parameters start unassigned
    return copy;
}

} // namespace db
