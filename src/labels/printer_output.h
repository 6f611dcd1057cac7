#pragma once
// How a label's text reaches its printer. A port name says where:
//
//   blank              nothing is sent;
//   "GENERIC"          (any letter case) a raw job on the first spooler destination whose name
//                      contains "generic", which stays the process's current printer;
//   "TSPRN"            (exactly; label files also "PRN") the text printed as page content on the
//                      current printer;
//   "tcp://host:port"  the bytes sent as they are to a network label printer (port 9100 as a rule);
//   anything else      a file or a device (/dev/usb/lp0, /dev/ttyS0) opened for writing.
//
// The spooler is CUPS. The current printer is process-wide: until a raw job chooses one it is the
// spooler's default destination.

#include <QString>

namespace labels {

// Sends a label's text, encoded as UTF-8 and followed by CR LF, to the port. A text that is blank
// sends nothing. Throws ErroEtiqueta ("Problemas ao abrir conexão com a porta ... da impressora !")
// on any failure.
void EnviaPorta(const QString& texto, const QString& porta);

// Makes the first spooler destination whose name contains `fragmento` (letter case ignored) the
// current printer, then sends the text, encoded as UTF-8, to the current printer as one raw job.
// Silent: a printer that cannot be reached prints nothing and nobody is told.
void EnviaImpressoraDireta(const QString& fragmento, const QString& texto);

// The current printer's destination name; empty when the spooler has none.
QString ImpressoraAtual();

// The timeouts of a network label printer: connecting, and writing the whole label.
inline constexpr int kTempoConexaoRedeMs = 5000;
inline constexpr int kTempoEscritaRedeMs = 10000;

} // namespace labels
