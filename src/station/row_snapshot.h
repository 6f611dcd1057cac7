#pragma once
// A copy of a query's current row, taken on the user-interface thread and read by a worker thread:
// a worker never reads a live dataset of a window.

#include "db/query.h"

#include <QHash>

namespace station {

class TRegistro {
public:
    TRegistro() = default;
    // The current row of an open query; an empty record when the query is closed or has no row.
    static TRegistro doAtual(const db::TQuery& query) {
        TRegistro registro;
        if (!query.active() || query.isEmpty())
            return registro;
        const auto& colunas = query.columns();
        for (int i = 0; i < static_cast<int>(colunas.size()); ++i)
            registro.m_valores.insert(colunas[i].name.toUpper(), query.currentValue(i));
        return registro;
    }
    bool vazio() const { return m_valores.isEmpty(); }
    // Null for a column the row does not have; names compare without regard to case.
    db::Value valor(const QString& coluna) const { return m_valores.value(coluna.toUpper()); }

private:
    QHash<QString, db::Value> m_valores;
};

} // namespace station
