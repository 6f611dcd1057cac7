#include "db/dialect.h"

#include "db/errors.h"

#include <QSet>
#include <utility>

namespace db::dialect {

namespace {

bool isIdentifierStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentifierPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

bool isKeyword(const Token& token, const char* word) {
    return token.kind == TokenKind::Identifier &&
           token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isSymbol(const Token& token, const char* symbol) {
    return token.kind == TokenKind::Symbol && token.text == QLatin1String(symbol);
}
// The token as written (a parameter's text is its name without the colon).
QString sourceText(const Token& token) {
    return token.kind == TokenKind::Parameter ? QLatin1Char(':') + token.text : token.text;
}

bool isSignificant(const Token& token) {
    return token.kind != TokenKind::Space && token.kind != TokenKind::Comment;
}

// Indexes of the significant tokens, so that look-ahead skips blanks and comments.
std::vector<int> significantIndexes(const std::vector<Token>& tokens) {
    std::vector<int> indexes;
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i)
        if (isSignificant(tokens[i]))
            indexes.push_back(i);
    return indexes;
}

int findParameter(const QStringList& names, const QString& name) {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The end of a dollar-quoted text ($$...$$ or $tag$...$tag$) that starts at `at`, else `at`.
int dollarQuoteEnd(const QString& sql, int at) {
    if (sql[at] != QLatin1Char('$'))
        return at;
    int k = at + 1;
    if (k < sql.size() && isIdentifierStart(sql[k]))
        while (k < sql.size() && (sql[k].isLetterOrNumber() || sql[k] == QLatin1Char('_')))
            ++k;
    if (k >= sql.size() || sql[k] != QLatin1Char('$'))
        return at;
    const QString tag = sql.mid(at, k + 1 - at);
    const int close = sql.indexOf(tag, k + 1);
    return close < 0 ? static_cast<int>(sql.size()) : close + static_cast<int>(tag.size());
}

} // namespace

std::vector<Token> tokenize(const QString& sql) {
    std::vector<Token> tokens;
    const int n = sql.size();
    int i = 0;
    auto push = [&](TokenKind kind, int start, int end) {
        tokens.push_back({kind, sql.mid(start, end - start)});
    };
    while (i < n) {
        const QChar c = sql[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            push(TokenKind::Space, start, i);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            push(TokenKind::Comment, start, i);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            push(TokenKind::Comment, start, i);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2; // doubled quote inside the literal
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == QLatin1Char('\'') ? TokenKind::Literal : TokenKind::QuotedIdentifier, start, i);
        } else if (const int quoteEnd = dollarQuoteEnd(sql, i); quoteEnd > i) {
            // A dollar-quoted body (a server function's, a DO block's) is one literal.
            i = quoteEnd;
            push(TokenKind::Literal, start, i);
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                i += 2;
                push(TokenKind::Symbol, start, i);
            } else if (i + 1 < n && (isIdentifierStart(sql[i + 1]) || sql[i + 1].isDigit())) {
                ++i;
                while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_')))
                    ++i;
                tokens.push_back({TokenKind::Parameter, sql.mid(start + 1, i - start - 1)});
            } else {
                ++i;
                push(TokenKind::Symbol, start, i);
            }
        } else if (isIdentifierStart(c)) {
            while (i < n && isIdentifierPart(sql[i]))
                ++i;
            push(TokenKind::Identifier, start, i);
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && sql[i].isDigit())
                ++i;
            if (i < n && sql[i] == QLatin1Char('.')) {
                ++i;
                while (i < n && sql[i].isDigit())
                    ++i;
            }
            if (i < n && (sql[i] == QLatin1Char('e') || sql[i] == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (sql[j] == QLatin1Char('+') || sql[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            push(TokenKind::Number, start, i);
        } else {
            ++i;
            push(TokenKind::Symbol, start, i);
        }
    }
    return tokens;
}

QStringList parameterNames(const QString& sql) {
    QStringList names;
    for (const Token& token : tokenize(sql))
        if (token.kind == TokenKind::Parameter && findParameter(names, token.text) < 0)
            names.append(token.text);
    return names;
}

bool isPlantSchema(const QString& identifier) {
    static const QSet<QString> schemas = {QStringLiteral("zolta"),     QStringLiteral("zolta_fis"),
                                          QStringLiteral("zolta_mat"), QStringLiteral("zolta_pcp"),
                                          QStringLiteral("zolta_pec"), QStringLiteral("zolta_ven")};
    return schemas.contains(identifier.toLower());
}

QString sqliteName(const QString& schema, const QString& name) {
    return schema.toLower() + QStringLiteral("__") + name.toLower();
}

bool isServerBuiltin(const QString& name) {
    static const QSet<QString> builtins = {
        QStringLiteral("nvl"),        QStringLiteral("nvl2"),           QStringLiteral("decode"),
        QStringLiteral("greatest"),   QStringLiteral("least"),          QStringLiteral("trunc"),
        QStringLiteral("round"),      QStringLiteral("to_char"),        QStringLiteral("to_number"),
        QStringLiteral("to_date"),    QStringLiteral("rpad"),           QStringLiteral("lpad"),
        QStringLiteral("trim"),       QStringLiteral("ltrim"),          QStringLiteral("rtrim"),
        QStringLiteral("substr"),     QStringLiteral("instr"),          QStringLiteral("upper"),
        QStringLiteral("lower"),      QStringLiteral("length"),         QStringLiteral("chr"),
        QStringLiteral("ascii"),      QStringLiteral("concat"),         QStringLiteral("initcap"),
        QStringLiteral("add_months"), QStringLiteral("months_between"), QStringLiteral("last_day"),
        QStringLiteral("translate"),  QStringLiteral("regexp_replace")};
    return builtins.contains(name.toLower());
}

namespace {

// The number of arguments of the call whose "(" is the significant token `open` (0 for "()"), or -1
// when the call is not closed.
int callArgumentCount(const std::vector<Token>& tokens, const std::vector<int>& significant, int open) {
    int depth = 0;
    int commas = 0;
    for (int s = open + 1; s < static_cast<int>(significant.size()); ++s) {
        const Token& token = tokens[significant[s]];
        if (isSymbol(token, "(")) {
            ++depth;
        } else if (isSymbol(token, ")")) {
            if (depth == 0)
                return s == open + 1 ? 0 : commas + 1;
            --depth;
        } else if (depth == 0 && isSymbol(token, ",")) {
            ++commas;
        }
    }
    return -1;
}

} // namespace

QString withSqliteTrunc(const QString& sqliteText) {
    const std::vector<Token> tokens = tokenize(sqliteText);
    const std::vector<int> significant = significantIndexes(tokens);
    QString text;
    int next = 0; // the next significant position
    for (int k = 0; k < static_cast<int>(tokens.size()); ++k) {
        const Token& token = tokens[k];
        if (!isSignificant(token)) {
            text += sourceText(token);
            continue;
        }
        const int s = next++;
        const bool call = token.kind == TokenKind::Identifier &&
                          token.text.compare(QLatin1String("ora_trunc"), Qt::CaseInsensitive) == 0 &&
                          (s == 0 || !isSymbol(tokens[significant[s - 1]], ".")) &&
                          s + 1 < static_cast<int>(significant.size()) &&
                          isSymbol(tokens[significant[s + 1]], "(") &&
                          callArgumentCount(tokens, significant, s + 1) == 1;
        text += call ? QStringLiteral("trunc") : sourceText(token);
    }
    return text;
}

namespace {

// The plant's packages are named pkg_...: schema.pkg_x.name is a routine even without parentheses.
bool isPackageName(const QString& name) {
    return name.startsWith(QLatin1String("pkg_"), Qt::CaseInsensitive);
}

bool isOperand(const Token& token) {
    static const QSet<QString> keywords = {
        QStringLiteral("SELECT"),   QStringLiteral("FROM"),    QStringLiteral("WHERE"),
        QStringLiteral("AND"),      QStringLiteral("OR"),      QStringLiteral("NOT"),
        QStringLiteral("WHEN"),     QStringLiteral("THEN"),    QStringLiteral("ELSE"),
        QStringLiteral("CASE"),     QStringLiteral("AS"),      QStringLiteral("ON"),
        QStringLiteral("BY"),       QStringLiteral("HAVING"),  QStringLiteral("SET"),
        QStringLiteral("VALUES"),   QStringLiteral("IN"),      QStringLiteral("LIKE"),
        QStringLiteral("IS"),       QStringLiteral("BETWEEN"), QStringLiteral("UNION"),
        QStringLiteral("EXCEPT"),   QStringLiteral("MINUS"),   QStringLiteral("INTERSECT"),
        QStringLiteral("ORDER"),    QStringLiteral("GROUP"),   QStringLiteral("JOIN"),
        QStringLiteral("DISTINCT"), QStringLiteral("RETURN"),  QStringLiteral("ALL"),
        QStringLiteral("ANY"),      QStringLiteral("EXISTS")};
    switch (token.kind) {
    case TokenKind::Identifier:
        return !keywords.contains(token.text.toUpper()); // END of a CASE closes an operand
    case TokenKind::Literal:
    case TokenKind::QuotedIdentifier:
    case TokenKind::Number:
    case TokenKind::Parameter:
        return true;
    default:
        return isSymbol(token, ")");
    }
}

// SQLite binds "||" tighter than * / + -, the server binds it like + and -: 'Peso: ' || 2 * 3 is
// 'Peso: 6' on the server and 0 on SQLite. Such an expression must be parenthesized; it is refused
// rather than silently computed otherwise.
void checkConcatenationPrecedence(const std::vector<Token>& tokens) {
    struct Level {
        bool concatenation = false;
        bool arithmetic = false;
    };
    std::vector<Level> levels(1);
    const Token* previous = nullptr;
    for (const Token& token : tokens) {
        if (!isSignificant(token))
            continue;
        Level& level = levels.back();
        const bool binary = previous && isOperand(*previous);
        if (isSymbol(token, "(")) {
            levels.emplace_back();
        } else if (isSymbol(token, ")")) {
            if (levels.size() > 1)
                levels.pop_back();
        } else if (isSymbol(token, "|") && previous && isSymbol(*previous, "|")) {
            level.concatenation = true;
        } else if (binary && (isSymbol(token, "*") || isSymbol(token, "/") || isSymbol(token, "+") ||
                              isSymbol(token, "-"))) {
            level.arithmetic = true;
        } else if (isSymbol(token, ",") || isSymbol(token, "=") || isSymbol(token, "<") ||
                   isSymbol(token, ">") || isSymbol(token, ";") ||
                   (token.kind == TokenKind::Identifier && !isOperand(token))) {
            level = Level();
        }
        if (levels.back().concatenation && levels.back().arithmetic)
            throw DatabaseError(
                QStringLiteral("Expressão ambígua: use parênteses ao combinar '||' com operadores "
                               "aritméticos"));
        previous = &token;
    }
}

// NEXTVAL is drawn once for the statement, so it is only allowed where the statement makes one
// row: INSERT ... VALUES, and SELECT ... FROM dual.
void checkSequenceUse(const std::vector<Token>& tokens) {
    std::vector<const Token*> sig;
    for (const Token& token : tokens)
        if (isSignificant(token) && !isSymbol(token, ";"))
            sig.push_back(&token);
    if (sig.empty())
        return;
    bool oneRow = false;
    if (isKeyword(*sig[0], "INSERT")) {
        oneRow = std::none_of(sig.begin(), sig.end(), [](const Token* t) { return isKeyword(*t, "SELECT"); });
    } else if (isKeyword(*sig[0], "SELECT")) {
        int froms = 0;
        size_t fromAt = 0;
        for (size_t k = 0; k < sig.size(); ++k)
            if (isKeyword(*sig[k], "FROM")) {
                ++froms;
                fromAt = k;
            }
        oneRow = froms == 1 && fromAt + 1 < sig.size() && isKeyword(*sig[fromAt + 1], "dual") &&
                 (fromAt + 2 == sig.size() || isKeyword(*sig[fromAt + 2], "WHERE"));
    }
    if (!oneRow)
        throw DatabaseError(
            QStringLiteral("NEXTVAL só pode ser usado em INSERT ... VALUES ou SELECT ... FROM DUAL"));
}

// Rewrites a run of tokens (a whole statement, or the body of an anonymous block).
// The rewrite of the plant dialect for one engine. The embedded engine gets positional parameters
// ?n, tables "<schema>__<name>", sequences drawn by the layer, the server built-ins as the layer's own
// functions and LIMIT; the server keeps schemas and its own built-ins, and gets $n, nextval/currval
// and decode as a CASE. Both divide exactly and read MINUS and DELETE without FROM.
enum class Alvo { Embarcado, Servidor };

class Rewriter {
public:
    Rewriter(const std::vector<Token>& tokens, Alvo alvo, QStringList& parameters,
             std::vector<SequenceUse>* sequences = nullptr)
        : m_tokens(tokens), m_alvo(alvo), m_parameters(parameters), m_sequences(sequences) {
        m_significant = significantIndexes(tokens);
        markSelectLists();
    }

    // The text of significant tokens [from, to) as written, blanks and comments between them kept.
    QString original(int fromSignificant, int toSignificant) const {
        QString text;
        for (int k = m_significant[fromSignificant]; k <= m_significant[toSignificant - 1]; ++k)
            text += sourceText(m_tokens[k]);
        return text;
    }

    QString rewrite(int fromSignificant, int toSignificant, bool callWithoutParentheses) {
        QString text;
        // A statement of a block starts where its part does, not at the block's first token.
        const int outerStart = std::exchange(m_statementStart, fromSignificant);
        for (int s = fromSignificant; s < toSignificant;) {
            const int index = m_significant[s];
            // Blanks and comments between significant tokens are kept as written.
            if (s > fromSignificant)
                for (int k = m_significant[s - 1] + 1; k < index; ++k)
                    text += m_tokens[k].text;
            s = rewriteAt(s, toSignificant, text);
        }
        m_statementStart = outerStart;
        if (callWithoutParentheses && !text.trimmed().endsWith(QLatin1Char(')')))
            text += QStringLiteral("()");
        return text;
    }

    int significantCount() const { return static_cast<int>(m_significant.size()); }
    // The parameters (0-based) whose every use is a whole item of the top-level select list.
    QSet<int> parametersAloneInSelectList() const { return QSet<int>(m_aloneUses).subtract(m_otherUses); }
    const Token& sig(int s) const { return m_tokens[m_significant[s]]; }

private:
    bool servidor() const { return m_alvo == Alvo::Servidor; }
    bool sigIs(int s, int end, const char* symbol) const { return s < end && isSymbol(sig(s), symbol); }
    bool sigIdentifier(int s, int end) const { return s < end && sig(s).kind == TokenKind::Identifier; }
    bool precededByDot(int s) const { return s > 0 && isSymbol(sig(s - 1), "."); }
    // Whether the statement defines schema objects rather than reading or writing rows.
    bool definesObjects() const {
        return significantCount() > 0 &&
               (isKeyword(sig(0), "CREATE") || isKeyword(sig(0), "ALTER") || isKeyword(sig(0), "DROP") ||
                isKeyword(sig(0), "GRANT") || isKeyword(sig(0), "COMMENT"));
    }
    // Whether the item at s..end of a top-level SELECT ends right there (it is then named after
    // its pseudo-column, as the server names it).
    bool selectItemEndsAt(int next, int end) const {
        return m_depth == 0 && isKeyword(sig(0), "SELECT") &&
               (next >= end || sigIs(next, end, ",") || isKeyword(sig(next), "FROM"));
    }

    // For each significant token: its depth of parentheses, and whether it lies in the select list of
    // its level (between that level's SELECT and its FROM).
    void markSelectLists() {
        std::vector<bool> inSelectList{false};
        m_depthAt.resize(m_significant.size());
        m_inSelectListAt.resize(m_significant.size());
        for (std::size_t s = 0; s < m_significant.size(); ++s) {
            const Token& token = sig(static_cast<int>(s));
            if (isSymbol(token, ")") && inSelectList.size() > 1)
                inSelectList.pop_back();
            if (isKeyword(token, "FROM"))
                inSelectList.back() = false;
            m_depthAt[s] = static_cast<int>(inSelectList.size());
            m_inSelectListAt[s] = inSelectList.back();
            if (isKeyword(token, "SELECT"))
                inSelectList.back() = true;
            else if (isSymbol(token, "("))
                inSelectList.push_back(false);
        }
    }

    // Whether the parameter at s is a whole item of a select list (`select :n as x`): nothing in the
    // statement then tells the server its type.
    bool standsAloneInSelectList(int s, int end) const {
        const auto at = static_cast<std::size_t>(s);
        if (s == 0 || !m_inSelectListAt[at])
            return false;
        const Token& before = sig(s - 1);
        if (!isKeyword(before, "SELECT") && !isKeyword(before, "DISTINCT") && !isSymbol(before, ","))
            return false;
        int next = s + 1;
        if (next < end && isKeyword(sig(next), "AS"))
            ++next;
        if (next < end && !isKeyword(sig(next), "FROM") &&
            (sig(next).kind == TokenKind::Identifier || sig(next).kind == TokenKind::QuotedIdentifier))
            ++next;
        if (next >= end || isKeyword(sig(next), "FROM"))
            return true;
        const bool sameLevel = m_depthAt[static_cast<std::size_t>(next)] == m_depthAt[at];
        return sameLevel && isSymbol(sig(next), ",");
    }

    int addParameter(const QString& name) {
        if (!name.isEmpty()) {
            const int existing = findParameter(m_parameters, name);
            if (existing >= 0)
                return existing + 1;
        }
        m_parameters.append(name);
        return static_cast<int>(m_parameters.size());
    }
    QString placeholder(int position) const {
        return (servidor() ? QLatin1Char('$') : QLatin1Char('?')) + QString::number(position);
    }

    // FETCH {FIRST | NEXT} [count] {ROW | ROWS} ONLY at position s, the row limit of the server and of
    // the standard, becomes LIMIT count (1 without one); the count is a number or a parameter.
    // Returns the position after it, or s (nothing emitted) when the tokens there are not one.
    int rewriteRowLimit(int s, int end, QString& text) {
        int k = s + 1;
        if (k >= end || !(isKeyword(sig(k), "FIRST") || isKeyword(sig(k), "NEXT")))
            return s;
        ++k;
        std::optional<int> count;
        if (k < end && (sig(k).kind == TokenKind::Number || sig(k).kind == TokenKind::Parameter))
            count = k++;
        if (k + 1 >= end || !(isKeyword(sig(k), "ROW") || isKeyword(sig(k), "ROWS")) ||
            !isKeyword(sig(k + 1), "ONLY"))
            return s;
        text += QStringLiteral("LIMIT ");
        if (count)
            rewriteAt(*count, end, text);
        else
            text += QLatin1Char('1');
        return k + 2;
    }

    // decode(e, s1, r1, ..., [default]) as a CASE: the plant's server compares a number with a
    // number of any type and a null with a null, and gives the results one type; the compatibility
    // extension's decode wants e and every s of one type. Returns the token after the call, or `s`
    // when the call is not complete.
    int rewriteDecode(int s, int end, QString& text) {
        std::vector<std::pair<int, int>> arguments;
        int depth = 0;
        int from = s + 2;
        int close = -1;
        for (int k = s + 2; k < end && close < 0; ++k) {
            if (isSymbol(sig(k), "(")) {
                ++depth;
            } else if (isSymbol(sig(k), ")")) {
                if (depth == 0)
                    close = k;
                --depth;
            } else if (depth == 0 && isSymbol(sig(k), ",")) {
                arguments.emplace_back(from, k);
                from = k + 1;
            }
        }
        if (close < 0 || from >= close)
            return s;
        arguments.emplace_back(from, close);
        if (arguments.size() < 3)
            return s;
        const auto argument = [&](size_t a) {
            return rewrite(arguments[a].first, arguments[a].second, false);
        };
        const QString expression = QLatin1Char('(') + argument(0) + QLatin1Char(')');
        text += QStringLiteral("CASE");
        size_t a = 1;
        for (; a + 1 < arguments.size(); a += 2)
            text += QStringLiteral(" WHEN ") + expression + QStringLiteral(" IS NOT DISTINCT FROM (") +
                    argument(a) + QStringLiteral(") THEN ") + argument(a + 1);
        if (a < arguments.size())
            text += QStringLiteral(" ELSE ") + argument(a);
        text += QStringLiteral(" END");
        return close + 1;
    }

    // Emits the token at significant position s (and whatever it absorbs); returns the next position.
    int rewriteAt(int s, int end, QString& text) {
        const Token& token = sig(s);
        if (isSymbol(token, "("))
            ++m_depth;
        else if (isSymbol(token, ")"))
            --m_depth;
        if (token.kind == TokenKind::Parameter) {
            const int position = addParameter(token.text);
            (standsAloneInSelectList(s, end) ? m_aloneUses : m_otherUses).insert(position - 1);
            text += placeholder(position);
            return s + 1;
        }
        if (isSymbol(token, "/")) {
            // The plant's server divides exactly; both engines divide whole numbers as whole numbers
            // (60/7 = 8). Multiplying the left operand by 1.0 first keeps precedence and makes the
            // result exact.
            text += QStringLiteral("* 1.0 /");
            return s + 1;
        }
        if (token.kind != TokenKind::Identifier) {
            text += token.text;
            return s + 1;
        }

        // A dotted chain ending in NEXTVAL / CURRVAL is a sequence.
        int chainEnd = s + 1;
        while (sigIs(chainEnd, end, ".") && sigIdentifier(chainEnd + 1, end))
            chainEnd += 2;
        if (!precededByDot(s) && chainEnd > s + 1) {
            const Token& tail = sig(chainEnd - 1);
            if (isKeyword(tail, "NEXTVAL") || isKeyword(tail, "CURRVAL")) {
                QStringList parts;
                for (int k = s; k < chainEnd - 1; k += 2)
                    parts.append(sig(k).text.toLower());
                const QString sequence = parts.join(QLatin1Char('.'));
                bool current = isKeyword(tail, "CURRVAL");
                if (servidor()) {
                    // A sequence advances once per row however often the row names its NEXTVAL;
                    // every later use in the statement reads the value drawn.
                    if (!current && m_drawnSequences.contains(sequence))
                        current = true;
                    else if (!current)
                        m_drawnSequences.insert(sequence);
                    text += (current ? QStringLiteral("currval('") : QStringLiteral("nextval('")) + sequence +
                            QStringLiteral("')");
                } else {
                    const int slot = addParameter(QString());
                    m_sequences->push_back({sequence, current, slot});
                    text += placeholder(slot);
                }
                if (selectItemEndsAt(chainEnd, end))
                    text += QStringLiteral(" AS ") + tail.text.toUpper();
                return chainEnd;
            }
        }

        if (servidor() && !definesObjects() && !precededByDot(s) && isKeyword(token, "zolta") &&
            sigIs(s + 1, end, ".") && sigIdentifier(s + 2, end) && isKeyword(sig(s + 2), "clausula_in")) {
            // The IN-clause list holds the rows of one session: each connection has its own table
            // (the plant's definition of the shared one is left as it is).
            text += QStringLiteral("pg_temp.zolta_clausula_in");
            return s + 3;
        }
        if (!precededByDot(s) && isPlantSchema(token.text) && sigIs(s + 1, end, ".") &&
            sigIdentifier(s + 2, end)) {
            // schema.package.routine is one function (called with no arguments when written without
            // parentheses); schema.object is one table, and schema.table.column stays a column.
            const bool isRoutine = sigIs(s + 3, end, ".") && sigIdentifier(s + 4, end) &&
                                   (sigIs(s + 5, end, "(") || isPackageName(sig(s + 2).text));
            if (isRoutine) {
                text += (servidor() ? token.text.toLower() + QLatin1Char('.') + sig(s + 2).text.toLower()
                                    : sqliteName(token.text, sig(s + 2).text)) +
                        QStringLiteral("__") + sig(s + 4).text.toLower();
                if (!sigIs(s + 5, end, "("))
                    text += QStringLiteral("()");
                return s + 5;
            }
            // The server has the schemas themselves.
            if (!servidor()) {
                text += sqliteName(token.text, sig(s + 2).text);
                return s + 3;
            }
        }

        if (servidor() && !precededByDot(s) && isKeyword(token, "nvl") && sigIs(s + 1, end, "(")) {
            // The server's own null test settles the type of a bare null or a null parameter.
            text += QStringLiteral("coalesce");
            return s + 1;
        }
        if (servidor() && !precededByDot(s) && isKeyword(token, "decode") && sigIs(s + 1, end, "("))
            if (const int next = rewriteDecode(s, end, text); next > s)
                return next;
        if (!precededByDot(s) && (isKeyword(token, "sysdate") || isKeyword(token, "systimestamp"))) {
            // sysdate drops the fraction of its second, as the plant's server does: rounded, a box
            // of 23:59:59.6 would be written the next day.
            text += !servidor()                   ? QStringLiteral("ora_sysdate()")
                    : isKeyword(token, "sysdate") ? QStringLiteral("date_trunc('second', localtimestamp)")
                                                  : QStringLiteral("localtimestamp");
            return s + 1;
        }
        if (!precededByDot(s) && isKeyword(token, "user") && !sigIs(s + 1, end, ".") &&
            !sigIs(s + 1, end, "(")) {
            if (!servidor()) {
                text += QStringLiteral("ora_user()");
                return s + 1;
            }
            // The session's user as the host named it, else the login in upper case, as the plant's
            // server names its users.
            text += QStringLiteral("coalesce(nullif(current_setting('zolta.usuario', true), ''), "
                                   "upper(session_user::text))");
            if (selectItemEndsAt(s + 1, end))
                text += QStringLiteral(" AS \"USER\"");
            return s + 1;
        }
        if (!servidor() && !precededByDot(s) && isKeyword(token, "trunc") && sigIs(s + 1, end, "(") &&
            callArgumentCount(m_tokens, m_significant, s + 1) == 1) {
            // trunc of one argument is SQLite's own (its math functions): it gives what ours gives
            // (a whole number stays whole, a number or a day count goes toward zero), and an index
            // on trunc(col) then names a function that every SQLite tool has.
            text += QStringLiteral("trunc");
            return s + 1;
        }
        if (!servidor() && !precededByDot(s) && sigIs(s + 1, end, "(") && isServerBuiltin(token.text)) {
            // The server's built-ins run as the layer's own functions, so that SQLite's functions of
            // the same names keep their meaning for everything else on the connection.
            text += QStringLiteral("ora_") + token.text.toLower();
            return s + 1;
        }
        if (!servidor() && !precededByDot(s) && isKeyword(token, "FETCH"))
            if (const int after = rewriteRowLimit(s, end, text); after > s)
                return after;
        if (isKeyword(token, "MINUS")) {
            text += QStringLiteral("EXCEPT");
            return s + 1;
        }
        if (s == m_statementStart && isKeyword(token, "DELETE") && sigIdentifier(s + 1, end) &&
            !isKeyword(sig(s + 1), "FROM")) {
            text += token.text + QStringLiteral(" FROM");
            return s + 1;
        }
        text += token.text;
        return s + 1;
    }

    const std::vector<Token>& m_tokens;
    Alvo m_alvo;
    QStringList& m_parameters;
    std::vector<SequenceUse>* m_sequences;
    QSet<QString> m_drawnSequences;
    std::vector<int> m_significant;
    int m_depth = 0;
    int m_statementStart = 0;
    QSet<int> m_aloneUses;
    QSet<int> m_otherUses;
    std::vector<int> m_depthAt;
    std::vector<bool> m_inSelectListAt;
};

} // namespace

SqliteStatement rewriteForSqlite(const QString& sql) {
    SqliteStatement out;
    const std::vector<Token> tokens = tokenize(sql);
    checkConcatenationPrecedence(tokens);
    Rewriter rewriter(tokens, Alvo::Embarcado, out.parameters, &out.sequences);
    int count = rewriter.significantCount();
    while (count > 0 && isSymbol(rewriter.sig(count - 1), ";"))
        --count;

    // An anonymous block that calls host routines: BEGIN call; [call; ...] END
    if (count >= 2 && isKeyword(rewriter.sig(0), "BEGIN") && isKeyword(rewriter.sig(count - 1), "END")) {
        QStringList calls;
        // A row statement of the block runs through the engine's block function, as its own
        // statement; a call becomes an expression of the SELECT.
        const auto part = [&](int from, int to) {
            const Token& first = rewriter.sig(from);
            if (!isKeyword(first, "DELETE") && !isKeyword(first, "INSERT") && !isKeyword(first, "UPDATE"))
                return rewriter.rewrite(from, to, true);
            const SqliteStatement inner = rewriteForSqlite(rewriter.original(from, to));
            if (!inner.parameters.isEmpty() || !inner.sequences.empty())
                throw DatabaseError(QStringLiteral("Parâmetros não são aceitos num comando de bloco"));
            QString quoted = inner.text;
            quoted.replace(QLatin1Char('\''), QLatin1String("''"));
            return QStringLiteral("ora_executar_em_bloco('%1')").arg(quoted);
        };
        int start = 1;
        for (int s = 1; s < count - 1; ++s) {
            if (isSymbol(rewriter.sig(s), ";")) {
                if (s > start)
                    calls.append(part(start, s));
                start = s + 1;
            }
        }
        if (start < count - 1)
            calls.append(part(start, count - 1));
        out.text = QStringLiteral("SELECT ") + calls.join(QStringLiteral(", "));
        if (!out.sequences.empty())
            throw DatabaseError(QStringLiteral("NEXTVAL não é aceito num bloco"));
        return out;
    }
    out.text = rewriter.rewrite(0, count, false);
    if (!out.sequences.empty())
        checkSequenceUse(tokens);
    return out;
}

std::vector<ServerStatement> rewriteForPostgresql(const QString& sql) {
    const std::vector<Token> tokens = tokenize(sql);
    checkConcatenationPrecedence(tokens);
    ServerStatement whole;
    Rewriter rewriter(tokens, Alvo::Servidor, whole.parameters);
    int count = rewriter.significantCount();
    while (count > 0 && isSymbol(rewriter.sig(count - 1), ";"))
        --count;
    if (count >= 2 && isKeyword(rewriter.sig(0), "BEGIN") && isKeyword(rewriter.sig(count - 1), "END")) {
        // An anonymous block: its parts run one after the other; a call is a SELECT of it.
        std::vector<ServerStatement> parts;
        const auto part = [&](int from, int to) {
            ServerStatement statement;
            Rewriter inner(tokens, Alvo::Servidor, statement.parameters);
            const Token& first = rewriter.sig(from);
            const bool row =
                isKeyword(first, "DELETE") || isKeyword(first, "INSERT") || isKeyword(first, "UPDATE");
            statement.text = row ? inner.rewrite(from, to, false)
                                 : QStringLiteral("SELECT ") + inner.rewrite(from, to, true);
            statement.aloneInSelectList = inner.parametersAloneInSelectList();
            parts.push_back(std::move(statement));
        };
        int start = 1;
        for (int s = 1; s < count - 1; ++s)
            if (isSymbol(rewriter.sig(s), ";")) {
                if (s > start)
                    part(start, s);
                start = s + 1;
            }
        if (start < count - 1)
            part(start, count - 1);
        return parts;
    }
    whole.text = rewriter.rewrite(0, count, false);
    whole.aloneInSelectList = rewriter.parametersAloneInSelectList();
    return {whole};
}

QStringList splitStatements(const QString& script) {
    QStringList statements;
    QString current;
    std::vector<Token> significant; // of the current statement
    int caseDepth = 0;
    int blockDepth = 0;
    bool sawBlock = false;
    // A trigger, an anonymous block or a DECLARE block holds ';' inside BEGIN ... END.
    auto isCompound = [&]() {
        if (significant.empty())
            return false;
        if (isKeyword(significant[0], "DECLARE"))
            return true;
        if (isKeyword(significant[0], "BEGIN")) {
            if (significant.size() < 2)
                return false;
            const Token& second = significant[1];
            return !isSymbol(second, ";") && !isKeyword(second, "TRANSACTION") &&
                   !isKeyword(second, "IMMEDIATE") && !isKeyword(second, "DEFERRED") &&
                   !isKeyword(second, "EXCLUSIVE");
        }
        if (!isKeyword(significant[0], "CREATE"))
            return false;
        bool trigger = false;
        for (size_t k = 1; k < significant.size() && k < 5; ++k)
            trigger = trigger || isKeyword(significant[k], "TRIGGER");
        // The server's trigger runs a function (EXECUTE FUNCTION f()): it has no body of its own.
        return trigger && (sawBlock || std::none_of(significant.begin(), significant.end(),
                                                    [](const Token& t) { return isKeyword(t, "EXECUTE"); }));
    };
    auto flush = [&]() {
        const bool onlySeparators = std::all_of(significant.begin(), significant.end(),
                                                [](const Token& t) { return isSymbol(t, ";"); });
        if (!onlySeparators)
            statements.append(current.trimmed());
        current.clear();
        significant.clear();
        caseDepth = blockDepth = 0;
        sawBlock = false;
    };
    for (const Token& token : tokenize(script)) {
        if (!isSignificant(token)) {
            if (!significant.empty())
                current += sourceText(token);
            continue;
        }
        if (isKeyword(token, "CASE")) {
            ++caseDepth;
        } else if (isKeyword(token, "BEGIN")) {
            ++blockDepth;
            sawBlock = true;
        } else if (isKeyword(token, "END")) {
            if (caseDepth > 0)
                --caseDepth;
            else if (blockDepth > 0)
                --blockDepth;
        }
        significant.push_back(token);
        if (isSymbol(token, ";")) {
            const bool compound = isCompound();
            if (!compound || (sawBlock && blockDepth == 0 && caseDepth == 0)) {
                if (compound)
                    current += sourceText(token); // a compound statement keeps its closing ';'
                flush();
                continue;
            }
        }
        current += sourceText(token);
    }
    flush();
    return statements;
}

std::optional<FieldKind> declaredKind(const QString& declaredType) {
    const QString type = declaredType.trimmed().toUpper();
    if (type.isEmpty())
        return std::nullopt;
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return FieldKind::DateTime;
    if (type.contains(QLatin1String("INT")))
        return FieldKind::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT")) ||
        type.contains(QLatin1String("CLOB")))
        return FieldKind::Text;
    if (type.contains(QLatin1String("BLOB")))
        return FieldKind::Blob;
    return FieldKind::Float;
}

bool parseCreateSequence(const QString& sql, SequenceDefinition* definition) {
    const std::vector<Token> tokens = tokenize(sql);
    std::vector<Token> sig;
    for (const Token& t : tokens)
        if (isSignificant(t) && !isSymbol(t, ";"))
            sig.push_back(t);
    if (sig.size() < 3 || !isKeyword(sig[0], "CREATE") || !isKeyword(sig[1], "SEQUENCE"))
        return false;
    SequenceDefinition result;
    size_t k = 2;
    QStringList parts;
    while (k < sig.size() && sig[k].kind == TokenKind::Identifier) {
        parts.append(sig[k].text.toLower());
        if (k + 1 < sig.size() && isSymbol(sig[k + 1], "."))
            k += 2;
        else {
            ++k;
            break;
        }
    }
    result.name = parts.join(QLatin1Char('.'));
    auto numberAt = [&](size_t at, long long* value) {
        bool negative = false;
        if (at < sig.size() && isSymbol(sig[at], "-")) {
            negative = true;
            ++at;
        }
        if (at >= sig.size() || sig[at].kind != TokenKind::Number)
            return size_t(0);
        *value = sig[at].text.toLongLong() * (negative ? -1 : 1);
        return at + 1;
    };
    while (k < sig.size()) {
        if (isKeyword(sig[k], "START") && k + 1 < sig.size() && isKeyword(sig[k + 1], "WITH")) {
            const size_t next = numberAt(k + 2, &result.start);
            if (next == 0)
                return false;
            k = next;
        } else if (isKeyword(sig[k], "INCREMENT") && k + 1 < sig.size() && isKeyword(sig[k + 1], "BY")) {
            const size_t next = numberAt(k + 2, &result.increment);
            if (next == 0)
                return false;
            k = next;
        } else {
            ++k; // NOCACHE, ORDER, MINVALUE n, ... carry no meaning here
        }
    }
    if (result.name.isEmpty())
        return false;
    *definition = result;
    return true;
}

QString addColumnKindChecks(const QString& createTable) {
    const std::vector<Token> tokens = tokenize(createTable);
    const std::vector<int> sig = significantIndexes(tokens);
    if (sig.size() < 4 || !isKeyword(tokens[sig[0]], "CREATE") || !isKeyword(tokens[sig[1]], "TABLE"))
        return createTable;
    int open = -1;
    for (int s : sig)
        if (isSymbol(tokens[s], "(")) {
            open = s;
            break;
        }
    if (open < 0)
        return createTable;

    // Walk the column list, collecting each top-level element's tokens.
    QString result;
    for (int k = 0; k <= open; ++k)
        result += sourceText(tokens[k]);
    int depth = 0;
    std::vector<int> element;
    auto emitElement = [&]() {
        QString text;
        for (int k : element)
            text += sourceText(tokens[k]);
        std::vector<int> elementSig;
        for (int k : element)
            if (isSignificant(tokens[k]))
                elementSig.push_back(k);
        static const QSet<QString> notTypes = {QStringLiteral("DEFAULT"),    QStringLiteral("NOT"),
                                               QStringLiteral("NULL"),       QStringLiteral("PRIMARY"),
                                               QStringLiteral("REFERENCES"), QStringLiteral("CHECK"),
                                               QStringLiteral("UNIQUE"),     QStringLiteral("CONSTRAINT"),
                                               QStringLiteral("COLLATE"),    QStringLiteral("GENERATED")};
        if (elementSig.size() >= 2 && tokens[elementSig[0]].kind != TokenKind::Symbol &&
            !notTypes.contains(tokens[elementSig[1]].text.toUpper())) {
            const Token& first = tokens[elementSig[0]];
            const bool isConstraint = isKeyword(first, "CONSTRAINT") || isKeyword(first, "PRIMARY") ||
                                      isKeyword(first, "UNIQUE") || isKeyword(first, "CHECK") ||
                                      isKeyword(first, "FOREIGN");
            QString kinds;
            switch (declaredKind(tokens[elementSig[1]].text).value_or(FieldKind::Text)) {
            case FieldKind::Integer:
                kinds = QStringLiteral("'integer'");
                break;
            case FieldKind::Float:
            case FieldKind::DateTime:
                kinds = QStringLiteral("'integer','real'");
                break;
            default:
                break;
            }
            if (!isConstraint && !kinds.isEmpty()) {
                QString column = first.text;
                if (first.kind == TokenKind::QuotedIdentifier)
                    column =
                        column.mid(1, column.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
                const QString quoted = QLatin1Char('"') +
                                       QString(column).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                                       QLatin1Char('"');
                const QString constraintName =
                    QLatin1Char('"') + column.toLower() + QStringLiteral("_kind\"");
                // Keep trailing blanks after the inserted check.
                int tail = text.size();
                while (tail > 0 && text[tail - 1].isSpace())
                    --tail;
                text = text.left(tail) + QStringLiteral(" CONSTRAINT ") + constraintName +
                       QStringLiteral(" CHECK (typeof(") + quoted + QStringLiteral(") IN (") + kinds +
                       QStringLiteral(",'null'))") + text.mid(tail);
            }
        }
        result += text;
        element.clear();
    };
    int k = open + 1;
    for (; k < static_cast<int>(tokens.size()); ++k) {
        const Token& t = tokens[k];
        if (isSymbol(t, "("))
            ++depth;
        if (isSymbol(t, ")")) {
            if (depth == 0) {
                emitElement();
                break;
            }
            --depth;
        }
        if (depth == 0 && isSymbol(t, ",")) {
            emitElement();
            result += sourceText(t);
            continue;
        }
        element.push_back(k);
    }
    for (; k < static_cast<int>(tokens.size()); ++k)
        result += sourceText(tokens[k]);
    return result;
}

} // namespace db::dialect
