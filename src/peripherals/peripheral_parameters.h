#pragma once
// The peripheral parameters of one workstation: its scale (serial or network), two barcode readers,
// a pH reader, a carcass classification device and two label printer ports, loaded in one statement
// from the plant database. A plain value, copied whole between the window and the reading thread.

#include "db/value.h"

#include <QString>
#include <cstdint>

namespace peripherals {

enum class TParidadePeriferico : std::uint8_t { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
enum class TControleFluxo : std::uint8_t { cfNenhum, cfHardware, cfSoftware };

// Texts the configuration screens store. Parity: "Nenhum", "Par", "Ímpar", "Marca"; any other text
// (they store "Espaço") is space, so "Impar" without its accent is space too. Flow control:
// "Nenhum", "Hardware", "Software"; any other text is none. Case does not matter.
TParidadePeriferico ParidadeDoTexto(const QString& texto);
TControleFluxo ControleFluxoDoTexto(const QString& texto);
// The texts written for each value (used by "PORT.INI").
QString TextoDaParidade(TParidadePeriferico paridade);
QString TextoDoControleFluxo(TControleFluxo controle);

struct TParametrizacaoPeriferico {
    bool Parametrizado = false;
    bool ArmazenaBuffer = false;
    QString Balanca;
    QString TipoRotinaBalanca; // "G" = generic decoding
    QString PortaComunicacao;
    int TempoEspera = 0; // ms before each scale reading is decoded
    QString CaracterEstab;
    QString CaracterOsc;
    QString MascaraStringPeso;
    int UtilizaEstabilizacaoBalanca = 1;
    int UtilizaEstabilizacaoBalancao = 1;
    int TamanhoBuffer = 0;
    int TamanhoString = 0;
    int NumeroDecimais = 0;
    int CaracterInicio = 0;
    int CaracterFim = 0;
    int PosicoesInicioPeso = 0;
    int PosicoesInicioEstab = 0;
    int QuantidadeVerificacaoPeso = 0;
    double VariacaoVerificacaoPeso = 0; // kg
    int BitsSegundos = 0;
    int BitsDados = 0;
    double BitsParada = 0;
    TParidadePeriferico Paridade = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxo = TControleFluxo::cfNenhum;
    int IntervaloPeso = 0;
    QString PortaComunicacaoLeitor;
    QString TipoLeitor;
    QString StringInicioLeitor;
    QString StringFimLeitor;
    int BitsSegundosLeitor = 0;
    int BitsDadosLeitor = 0;
    double BitsParadaLeitor = 0;
    TParidadePeriferico ParidadeLeitor = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxoLeitor = TControleFluxo::cfNenhum;
    int EnviarFeedBackLeitorSerial = 0;
    int FormaEnvioPeso = 0;
    int PosicaoInicioIndicadorPesagem = 0;
    int TamanhoIndicadorPesagem = 0;
    int AtivaLeitor2 = 0;
    QString PortaComunicacaoLeitor2;
    QString TipoLeitor2;
    QString StringInicioLeitor2;
    QString StringFimLeitor2;
    int BitsSegundosLeitor2 = 0;
    int BitsDadosLeitor2 = 0;
    double BitsParadaLeitor2 = 0;
    TParidadePeriferico ParidadeLeitor2 = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxoLeitor2 = TControleFluxo::cfNenhum;
    int EnviarFeedBackLeitorSerial2 = 0;
    QString PortaComunicacaoLeitorPH;
    QString TipoLeitorPH;
    int BitsSegundosLeitorPH = 0;
    int BitsDadosLeitorPH = 0;
    double BitsParadaLeitorPH = 0;
    TParidadePeriferico ParidadeLeitorPH = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxoLeitorPH = TControleFluxo::cfNenhum;
    int TerminalPossuiLeitorPH = 0;
    QString StringInicioLeitorPH;
    QString StringFimLeitorPH;
    int TamanhoMedicaoPH = 0;
    int PosicaoInicioMedicaoPH = 0;
    int NumeroDecimaisMedicaoPH = 0;
    bool UsaSpoolImpressaoEtiqueta = false;
    int TerminalSemPortaSerial = 0;
    int utilizaRFID = 0;
    bool EquipClasConfirmacaoAuto = false;
    QString EquipClasCarcIniStr;
    QString EquipClasCarcFimStr;
    QString EquipClasPortaComunicacao;
    int EquipClasBitsSegundos = 0;
    int EquipClasBitsDados = 0;
    double EquipClasBitsParada = 0;
    TParidadePeriferico EquipClasParidade = TParidadePeriferico::ppNenhum;
    TControleFluxo EquipClasControleFluxo = TControleFluxo::cfNenhum;
    qint16 PosicaoInicialToucinho = 0;
    qint16 TamanhoToucinho = 0;
    qint16 PosicaoInicialLombo = 0;
    qint16 TamanhoLombo = 0;
    qint16 PosicaoCarneMagra = 0;
    qint16 TamanhoCarneMagra = 0;
    qint16 ComandoLeituraPrix = 0;
    qint16 protocoloBalancaPrix = 0; // 1 makes every weight stable
    qint16 trocarProdBalancaZerada = 0;
    qint16 protocoloCapturaPeso = 0;
    QString portaImpressora1;
    QString portaImpressora2;
    QString balancaComunicacao; // "S" serial, "I" network
    QString balancaIP;
    int balancaIpPorta = 0; // TCP ports go up to 65535
    qint16 terminalDIF = 0;
    qint16 detectar_porta_serial = 0;
    db::Value id_parametro_balanca_item = db::Value(0);
    db::Value id_parametro_balanca = db::Value(0);
};

// The parameters of a workstation for a company. `itemBalanca` names the scale item; 0 takes the
// workstation's default item (or the workstation alone when it has none). Each scale value comes
// from the item when the item has it, else from the workstation (a few from the scale model). A
// workstation without parameters gives the defaults with Parametrizado false. Database errors pass
// to the caller.
TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString& nomeEstacao,
                                                           int itemBalanca);

// Port names in the plant's own style ("com3") are upper-cased ("COM3"); any other name is a device
// (path or name under /dev) whose case is part of the name on this system, and is kept as written.
QString NomePortaNormalizado(const QString& porta);

} // namespace peripherals
