#pragma once
// Box numbers: the next value of the plant's box sequence, written with the company's number
// picture (eight digits when it has none) and, when the company asks for it, the line's
// three-digit factory code after it.

#include <QString>

namespace station {

// The next box number for a box of that production line; empty when anything fails (the sequence
// value taken is then lost). The factory code, when asked for, is left in codigoFabrica.
QString GeraNumeroCaixa(double idLinhaProducao, QString* codigoFabrica = nullptr);

} // namespace station
