#pragma once
// Bringing a workstation's devices up and down: serial ports (QSerialPort) and network scales
// (QTcpSocket), the serial settings file "PORT.INI", and finding the serial port a scale really sends
// on. These run on the user-interface thread while the reading thread is set up (closing also on the
// reading thread's stop paths); they keep no state of their own. A device that cannot be opened is
// reported in a warning box and left closed: the station carries on without it.
//
// Serial ports are named by device (a path, or a name under /dev). The plant's own names COM1 to
// COM20 stand for the machine's serial devices in the probe order (OrdemSondagemPortas), which is
// also the order in which a scale is looked for.

#include "peripherals/peripheral_parameters.h"

#include <QStringList>
#include <optional>

class QObject;
class QSerialPort;
class QTcpSocket;

namespace peripherals {

class TSeparadorPacotes;

inline constexpr int kPortasSondadas = 20;

// The number of a plant port name made of a prefix and a number ("COM2", "lpt1:"): the prefix in any
// letter case, then the digits, then an optional ':', blanks around the name ignored. Empty when the
// name is not of that form. The label printer's ports are named the same way (COMn, LPTn).
std::optional<int> NumeroDaPortaPlanta(const QString& porta, QLatin1String prefixo);
// The devices that stand for a family of numbered port names, in order: the paths in the environment
// variable `variavel` (separated by ':'), else `padrao`. At most kPortasSondadas.
QStringList OrdemDispositivos(const char* variavel, const QStringList& padrao);

// The serial devices that stand for COM1 to COM20, in this order: the environment variable
// STATION_SERIAL_DEVICES (device paths separated by ':'), else /dev/ttyS0 to /dev/ttyS3,
// /dev/ttyUSB0 to /dev/ttyUSB7, /dev/ttyACM0 to /dev/ttyACM7. At most 20.
QStringList OrdemSondagemPortas();
// The device of a port name: COMn is the n-th device of the probe order; any other name (a COMn
// beyond the order included) is the device.
QString DispositivoDaPorta(const QString& porta);

// A warning box with an OK button (on the user-interface thread; without windows, a warning on the
// log). Carriage returns in the text break its lines. Advertencia uses the caption ".:: Advertência ::.".
void MostrarAviso(const QString& titulo, const QString& texto);
void Advertencia(const QString& texto);
// The warning that a configured port is absent or held by another program.
void AvisarPortaIndisponivel(const QString& porta);

// Applies the record's scale settings to a serial port (or, not parametrised, those of "PORT.INI")
// and opens it when the record names a port that is present; a TCP client is closed, then, 250 ms
// later, connected to the record's address (callers check it with VerificarConexaoSocket). True
// only when a serial port was opened.
bool ConectarPeriferico(QObject* dispositivo, const TParametrizacaoPeriferico& parametros);
// Closes a TCP client, waits 250 ms and asks for a connection to host:port without waiting for it
// (a name is looked up now). False, with the reason in `erro`, when the connection cannot even be
// asked for; callers check it with VerificarConexaoSocket.
bool AbrirConexaoCliente(QTcpSocket* cliente, const QString& host, qint64 porta, QString* erro);
// Applies the record's reader-1 settings to a serial port, binds the packet splitter to it with the
// reader's start and stop texts and opens it. Not parametrised: the settings of "PORT.INI", whose
// port name is copied into PortaComunicacaoLeitor. True when the port was opened.
bool ConectarLeitor(QSerialPort* porta, TSeparadorPacotes* separador, TParametrizacaoPeriferico& parametros);
// Closes a device: an open serial port saves "PORT.INI" first; a TCP client or server disconnects.
// Anything else, or a device already closed, is left alone. Never fails.
void DesconectarPeriferico(QObject* dispositivo);

// Saves a port's settings into directory + file (a blank directory is the work directory), or loads
// them from there. Never fails; settings missing from the file leave the port's own, and without a
// work directory to be had nothing is saved or loaded.
void GravarConfiguracaoPorta(QSerialPort* porta, const QString& diretorio, const QString& arquivo);
void CarregarConfiguracaoPorta(QSerialPort* porta, const QString& diretorio, const QString& arquivo);

// True when the port's device can be opened now: present, and held open by nobody (this program
// included).
bool PortaSerialExiste(const QString& porta);
// Gives a connecting client 600 ms (processing events meanwhile: user-interface thread only); true
// when it is connected, otherwise a warning names host and port.
bool VerificarConexaoSocket(QTcpSocket* cliente);

// With detection on: probes the port the serial port has, then COM1 to COM20, and stops at the
// first that delivers text; a port found other than the configured one is written to the scale
// item. The serial port stays open on the last port probed.
void DetectarPortaSerialBalanca(const TParametrizacaoPeriferico& parametros, QSerialPort* porta);
// Opens the serial port on that name and reads what arrives within 31 polls of 4 ms (at most 1024
// characters); "" when nothing came or the port could not be opened.
QString LerPortaSerial(QSerialPort* porta, const QString& nomePorta);
// Writes the port of the record's scale item to the database (nothing for a blank name), so that
// the next load returns it. Database errors pass to the caller.
void SalvarPortaSerialBalanca(const TParametrizacaoPeriferico& parametros, const QString& porta);

} // namespace peripherals
