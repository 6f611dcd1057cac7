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

// The folder of the workstation's own files ("PORT.INI"), private to the user running the station,
// because a folder others could plant or redirect would let them rewrite the serial settings or
// have the station write wherever a link points:
//   "BRENVORA/" under XDG_RUNTIME_DIR, when that is a folder of the user that nobody else may
//   write; else "BRENVORA-<user id>/" under the temporary folder (TMPDIR, else /tmp).
// The folder is made with mode 0700 (a temporary folder that is missing is made first). One found
// there is used only when it is a real folder (not a link) of the user that nobody else may write
// (a folder of the user that others may read is closed to them). Otherwise a fresh private folder
// "BRENVORA-<user id>-XXXXXX" is made in the temporary folder and kept for the rest of the process.
// Checked on every call. Ends with a '/'; empty when not even a fresh folder can be made.
QString DiretorioTrabalho();

// `quantidade` characters from the 1-based position `inicio` (fewer at the end of the text). A
// position before the first counts as the first; nothing for a non-positive count or a position
// past the end. Scale layouts are configured with 1-based positions, so this keeps them literal.
QString Copiar(const QString& texto, int inicio, int quantidade);

} // namespace peripherals
