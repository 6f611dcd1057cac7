#pragma once
// Small text helpers of the peripherals: digits of a text, tolerant number reading, the work
// directory that holds the serial settings, and the 1-based substring the frame layouts are written in.

#include <QString>

namespace peripherals {

// The characters '0' to '9' of the text, in order; everything else dropped.
QString SomenteNumeros(const QString& texto);

// The number a text holds, written with the workstation's separators and thousands marks
// ("1.234,5" is 1234.5 with a decimal comma); `padrao` when the text is no number.
double TextoParaNumero(const QString& texto, double padrao);

// The folder of the workstation's own files ("PORT.INI"): "BRENVORA/" under the user's temporary
// folder (TMPDIR, else /tmp), or /tmp/ZOLTA/ when that cannot be had. Created, with missing parents,
// on every call. Ends with a '/'.
QString DiretorioTrabalho();

// `quantidade` characters from the 1-based position `inicio` (fewer at the end of the text). A
// position before the first counts as the first; nothing for a non-positive count or a position
// past the end. Scale layouts are configured with 1-based positions, so this keeps them literal.
QString Copiar(const QString& texto, int inicio, int quantidade);

} // namespace peripherals
