#pragma once
// The balance of a traced reception item: what was received and what production already took from
// it. The label validation refuses a box the balance cannot cover.

#include "db/value.h"

#include <QString>

namespace labels {

struct TRastreioOrigem {
    double idOrdemRecebimento = 0; // the reception
    db::DateTime dataRecebimento;
    double idRastreioOrigem = 0; // the traced reception item
    double pesoRecepcionado = 0; // kg
    double pesoProduzido = 0;    // kg already produced from it
    double saldoProduzir = 0;    // kg still available
    QString unidadeMedida;
};

// The balance of a traced reception item (ignored items have none), on the module's connection
// Data_Base. Without the item, or without boxes of it, every number is 0 and the unit is empty.
// Throws on a database error.
TRastreioOrigem BuscaRastreioOrigem(double idRastreioOrigem);

} // namespace labels
