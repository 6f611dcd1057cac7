#pragma once
// Box numbers: the next value of the plant's box sequence, written with the company's number
// picture (eight digits when it has none) and, when the company asks for it, the line's
// three-digit factory code after it. The station and the label generator share this routine.

#include <QString>
#include <optional>

namespace db {
class TDatabase;
}

namespace records {

struct TNumeroCaixa {
    // Empty when anything failed after the factory code was read (the sequence value taken is then
    // lost).
    QString numero;
    // The line's factory code as read: empty when the line has none (or no row); absent when
    // reading it failed, so that a caller keeps the code it knew.
    std::optional<QString> codigoFabrica;
};

// The next box number for a box of that production line. The line's statements run on `banco`;
// the company lookup and the sequence go through the shared database services.
TNumeroCaixa GeraNumeroCaixa(db::TDatabase& banco, double idLinhaProducao);

// The station's: on the module's connection, the number alone.
QString GeraNumeroCaixa(double idLinhaProducao);

} // namespace records
