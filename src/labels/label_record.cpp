/*
 * Answers yes-or-no and count questions about a label request from single values of it, keeping no
 * state, so callers may ask in any order.
 */
#include "labels/label_record.h"

#include <cmath>

namespace labels {

bool caixaIsenta(const QString& numeroCaixa) {
    return numeroCaixa.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0;
}

std::int32_t quantidadeEfetiva(std::int32_t qtdEtiquetas) {
    return qtdEtiquetas <= 0 ? 1 : qtdEtiquetas;
}

bool temLayoutSecundario(double idLayoutImpressaoSecundaria) {
    return std::trunc(idLayoutImpressaoSecundaria) > 0;
}

} // namespace labels
