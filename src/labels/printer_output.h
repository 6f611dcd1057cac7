#pragma once
// How a label's text reaches its printer. A port name says where:
//
//   blank              nothing is sent;
//   "GENERIC"          (any letter case) a raw job on the first spooler destination whose name
//                      contains "generic", which stays the process's current printer;
//   "TSPRN"            (exactly; label files also "PRN") the text printed as page content on the
//                      current printer;
//   "tcp://host:port"  the bytes sent as they are to a network label printer (port 9100 as a rule).
//                      A ZPL label (one holding ^XA; never a text label, which a printer of plain
//                      text would print the query on) goes out unless the printer's last answer to
//                      the host status query (~HS) named paper out, its head open, ribbon out or a
//                      pause: then the label fails naming the faults. The label never waits for the
//                      printer to answer: after each ZPL label (and each one refused) the printer is
//                      asked again on a connection of its own, from a thread of its own, given
//                      TempoStatusRedeMs() to answer, and its answer is kept for the next label. A
//                      printer that never answered gets its labels unchecked; one that gives no
//                      readable answer (an older printer, a raw listener, or one that hangs up) is
//                      not asked again for 10 minutes, and the log says so once per address;
//   Windows names      the names a workstation of the plant is configured with, as this machine
//                      has them (any letter case, an optional ':' after the name):
//                        COMn   the n-th serial device of the scale's probe order
//                               (peripherals::OrdemSondagemPortas, STATION_SERIAL_DEVICES);
//                        LPTn   the n-th printer device of OrdemPortasParalelas;
//                        PRN    LPT1, and AUX COM1, as on the workstations; NUL the null device;
//                        "\\.\NAME"  the device NAME above;
//                        "\\server\queue" or "//server/queue"  a raw job on the spooler queue
//                               named `queue` (the server is the spooler this machine reaches);
//                      a Windows name that stands for nothing here (CON, a number beyond the order,
//                      a device that is not there, a queue the spooler does not have, any other
//                      "\\..." name) fails like a printer that cannot be opened, and never becomes a
//                      file;
//   anything else      a file or a device (/dev/usb/lp0, /dev/ttyS0) opened for writing; a path that
//                      does not exist becomes a file, except under /dev/ (a device that is not
//                      there fails like a printer that cannot be opened). A file gets each label
//                      after what it holds, never in its place. A symbolic link is followed only to
//                      a device or a FIFO; a link to a file, or to nothing, fails like a printer that
//                      cannot be opened. So do the plant database's file and its journals (-journal,
//                      -wal, -shm) on the embedded engine, by any name: a label never overwrites
//                      the plant.
//
// Devices and FIFOs are opened without waiting (a FIFO nobody reads fails at once) and get
// kTempoEscritaDispositivoMs to take the whole label: a hung printer fails the label instead of
// holding the label run for ever. A terminal (a serial printer) gets the bytes as they are: its
// output processing is turned off, so that a line end is not doubled on the way.
//
// The spooler is CUPS. The current printer is process-wide: until a raw job chooses one it is the
// spooler's default destination.

#include <QString>
#include <QStringList>

namespace labels {

// Sends a label's text, encoded as UTF-8 and followed by CR LF, to the port. A text that is blank
// sends nothing. On "GENERIC" a job the spooler does not take fails like any port. Throws ErroEtiqueta
// ("Problemas ao abrir conexão com a porta ... da impressora !") on any failure; a network printer
// that reported faults is named with them instead ("Impressora sem papel, Impressora em pausa -
// etiqueta não enviada para a porta tcp://...").
void EnviaPorta(const QString& texto, const QString& porta);

// Makes the first spooler destination whose name contains `fragmento` (letter case ignored) the
// current printer, then sends the text, encoded as UTF-8, to the current printer as one raw job.
// Silent: a printer that cannot be reached prints nothing and nobody is told.
void EnviaImpressoraDireta(const QString& fragmento, const QString& texto);

// The current printer's destination name; empty when the spooler has none.
QString ImpressoraAtual();

// The printer devices that stand for LPT1 to LPT20, in this order: the environment variable
// STATION_PARALLEL_DEVICES (device paths separated by ':'), else /dev/lp0 to /dev/lp3 (parallel
// ports), /dev/usb/lp0 to /dev/usb/lp15 (USB printers). At most 20.
QStringList OrdemPortasParalelas();

// Asks the network printer of a "tcp://" port for its status now, on a connection of its own, and
// keeps the answer for its next labels (see above): for a caller that may wait, up to
// kTempoConexaoRedeMs and TempoStatusRedeMs(), before the first label of a run (never the label
// path). True when the printer gave a readable answer; false also for any other port or when the
// query is turned off.
bool ConsultaEstadoImpressoraRede(const QString& porta);

// The timeouts of a network label printer: connecting, and writing the whole label.
inline constexpr int kTempoConexaoRedeMs = 5000;
inline constexpr int kTempoEscritaRedeMs = 10000;
// How long a network label printer has to answer the status query, in the background: the
// environment variable STATION_PRINTER_STATUS_MS (milliseconds; 0 sends no query), else
// kTempoStatusRedeMs. No label waits for it.
inline constexpr int kTempoStatusRedeMs = 1500;
int TempoStatusRedeMs();

// The time a device or FIFO port has to take the whole label.
inline constexpr int kTempoEscritaDispositivoMs = 10000;

} // namespace labels
