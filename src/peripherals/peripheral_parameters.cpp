/*
 * Loads one workstation's peripheral settings from the database and turns the stored texts into
 * typed values. instrucaoCarregamento() builds a query over the workstation, one of its scale
 * items and that item's scale model, and the column lists decide which of the three supplies each
 * value. CarregarParametrizacaoPeriferico() binds the parameters, opens the query and copies the
 * row field by field through the small readers, which fetch columns by name. A column read there
 * must therefore be selected by the query under the same name. The parity, flow control and port
 * conversions are also usable on their own.
 */
#include "peripherals/peripheral_parameters.h"

#include "common/conventions.h"
#include "db/query.h"
#include "module/database_services.h"

#include <QRegularExpression>

namespace peripherals {

namespace {

using P = TParidadePeriferico;
using C = TControleFluxo;

// Scale columns an item may leave null to take the workstation's value.
const char* const kDoItemSenaoDaEstacao[] = {
    "ARMAZENA_BUFFER",
    "BITS_DADOS",
    "BITS_PARADA",
    "BITS_SEGUNDOS",
    "CARACTER_ESTAB",
    "CARACTER_ZERADA",
    "CASAS_DECIMAIS_ARREDONDA_PESO",
    "CONTROLE_FLUXO",
    "FIM_STRING",
    "INICIO_STRING",
    "INTERVALO_PESO",
    "MASCARA_STRING_PESO",
    "NUMERO_DECIMAIS",
    "PARIDADE",
    "PORTA",
    "POSICOES_ESTAB",
    "POSICOES_PESO",
    "QUANTIDADE_VERIFICACAO_PESO",
    "SLEEP",
    "TAMANHO_STRING",
    "UTILIZA_ESTABILIZACAO_BALANCA",
    "VARIACAO_VERIFICACAO_PESO",
};
// Columns an item may leave null to take the scale model's value.
const char* const kDoItemSenaoDoModelo[] = {"FORMA_ENVIO_PESO", "POSICAO_INICIO_SEQ_PESAGEM",
                                            "TAMANHO_SEQ_PESAGEM"};
// Taken from the item with no fallback: they are null when the workstation has no item.
const char* const kSoDoItem[] = {"COMANDO_LEITURA_BALANCA",
                                 "PROTOCOLO_CAPTURA_PESO",
                                 "COMUNICACAO",
                                 "ID_PARAMETRO_BALANCA_ITEM",
                                 "DETECTAR_PORTA_SERIAL",
                                 "IP",
                                 "IP_PORTA"};
// Taken from the workstation alone, so an item cannot override them. A column moved from here to a
// list with a fallback must also exist in the item's table.
const char* const kSoDaEstacao[] = {
    "UTILIZA_ESTABILIZACAO_BALANCAO",
    "PORTA_LEITOR",
    "TIPO_LEITOR",
    "STRING_INICIO_LEITOR",
    "STRING_FIM_LEITOR",
    "BITS_SEGUNDOS_LEITOR",
    "BITS_DADOS_LEITOR",
    "BITS_PARADA_LEITOR",
    "PARIDADE_LEITOR",
    "CONTROLE_FLUXO_LEITOR",
    "ENVIAR_FEEDBACK_LEITOR_SERIAL",
    "ATIVA_LEITOR_2",
    "PORTA_LEITOR_2",
    "TIPO_LEITOR_2",
    "STRING_INICIO_LEITOR_2",
    "STRING_FIM_LEITOR_2",
    "BITS_SEGUNDOS_LEITOR_2",
    "BITS_DADOS_LEITOR_2",
    "BITS_PARADA_LEITOR_2",
    "PARIDADE_LEITOR_2",
    "CONTROLE_FLUXO_LEITOR_2",
    "ENV_FEEDBACK_LEITOR_SERIAL_2",
    "TAMANHO_STRING_LEITOR_2",
    "UTILIZA_LEITOR_PH",
    "PORTA_LEITOR_PH",
    "TIPO_LEITOR_PH",
    "BITS_SEGUNDOS_LEITOR_PH",
    "BITS_DADOS_LEITOR_PH",
    "BITS_PARADA_LEITOR_PH",
    "PARIDADE_LEITOR_PH",
    "CONTROLE_FLUXO_LEITOR_PH",
    "STRING_INICIO_LEITOR_PH",
    "STRING_FIM_LEITOR_PH",
    "TAMANHO_MEDICAO_PH",
    "POSICAO_INICIO_MEDICAO_PH",
    "NUMERO_DECIMAIS_MEDICAO_PH",
    "TAMANHO_STRING_LEITOR_PH",
    "USA_SPOOL_IMPRESSAO_ETIQUETA",
    "TERMINAL_SEM_PORTA_SERIAL",
    "UTILIZA_RFID",
    "EQUIP_CLAS_UTILIZA",
    "EQUIP_CLAS_CONFIRMACAO_AUTO",
    "EQUIP_CLAS_CARC_INI_STR",
    "EQUIP_CLAS_CARC_FIM_STR",
    "EQUIP_CLAS_PORTA",
    "EQUIP_CLAS_BITS_SEGUNDOS",
    "EQUIP_CLAS_BITS_DADOS",
    "EQUIP_CLAS_BITS_PARADA",
    "EQUIP_CLAS_PARIDADE",
    "EQUIP_CLAS_CONTROLE_FLUXO",
    "EQUIP_CLAS_INICIO_TOUCINHO",
    "EQUIP_CLAS_TAMANHO_TOUCINHO",
    "EQUIP_CLAS_INICIO_LOMBO",
    "EQUIP_CLAS_TAMANHO_LOMBO",
    "EQUIP_CLAS_INICIO_PCM",
    "EQUIP_CLAS_TAMANHO_PCM",
    "TROCAR_PROD_BALANCA_ZERADA",
    "PORTA_IMPRESSORA_1",
    "PORTA_IMPRESSORA_2",
    "TERMINAL_DIF",
    "ID_PARAMETRO_BALANCA",
};

// Builds the query as a list of lines: first the column expressions, then the select list, the
// joins and the conditions. The column names come from the constant lists above and the caller's
// values enter only as parameters, so no outside text becomes part of the statement.
QStringList instrucaoCarregamento(bool itemInformado) {
    QStringList colunas;
    // Every %1 takes the same name, so "PORTA" gives "NVL(PBI.PORTA, P.PORTA) PORTA". The alias
    // lets the reader find the result under the plain column name.
    for (const char* c : kDoItemSenaoDaEstacao)
        colunas << QStringLiteral("NVL(PBI.%1, P.%1) %1").arg(QLatin1String(c));
    // The model is reached through the item, so without an item both sides are null and so is the
    // result.
    for (const char* c : kDoItemSenaoDoModelo)
        colunas << QStringLiteral("NVL(PBI.%1, B.%1) %1").arg(QLatin1String(c));
    // These three have fallbacks of their own. A workstation without an item gets its own BALANCA
    // as model name, 'G' as routine and 0 as buffer size.
    colunas << QStringLiteral("NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA")
            << QStringLiteral("NVL(B.ROTINA, 'G') ROTINA")
            << QStringLiteral("NVL(PBI.TAMANHO_BUFFER, 0) TAMANHO_BUFFER");
    for (const char* c : kSoDoItem)
        colunas << QStringLiteral("PBI.%1").arg(QLatin1String(c));
    for (const char* c : kSoDaEstacao)
        colunas << QStringLiteral("P.%1").arg(QLatin1String(c));

    QStringList linhas{QStringLiteral("/*ROTINASBALANCA*/"), QStringLiteral("SELECT ")};
    // Every column but the last is followed by a comma. The last is recognised by its position in
    // the joined list, so the lists above can grow or shrink freely.
    for (qsizetype i = 0; i < colunas.size(); ++i)
        linhas << QStringLiteral("       ") + colunas[i] +
                      (i + 1 < colunas.size() ? QStringLiteral(",") : QString());
    // Both joins are left joins, so a workstation without items, or an item without a model, still
    // gives a row. The workstation is identified by name and company together.
    linhas << QStringLiteral("  FROM ZOLTA_PCP.PARAMETRO_BALANCA P")
           << QStringLiteral("  LEFT JOIN ZOLTA_PCP.PARAMETRO_BALANCA_ITEM PBI")
           << QStringLiteral("    ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA")
           << QStringLiteral("  LEFT JOIN ZOLTA_PCP.BALANCA B")
           << QStringLiteral("    ON B.ID_BALANCA = PBI.ID_BALANCA")
           << QStringLiteral(" WHERE P.ESTACAO = :NOME_ESTACAO")
           << QStringLiteral("   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
    // Naming an item makes the row depend on it: an unknown item, or one of another workstation,
    // gives no row at all. In the other form NVL(PBI.PADRAO,1) counts null as 1, which lets
    // through both an item with no mark and the row of a workstation without items. The item
    // parameter is then bound to 0, and 0 = 0 holds for every row.
    if (itemInformado) {
        linhas << QStringLiteral("   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA");
    } else {
        // The default item, or the workstation alone when it has none; the parameter stays in the
        // text so that both forms take the same parameters.
        linhas << QStringLiteral("   AND NVL(PBI.PADRAO,1) = 1")
               << QStringLiteral("   AND :ITEM_BALANCA = :ITEM_BALANCA");
    }
    return linhas;
}

QString texto(const db::TQuery& q, const char* coluna) {
    return q.fieldByName(QLatin1String(coluna)).asString();
}
QString maiusculas(const db::TQuery& q, const char* coluna) {
    return common::upperFull(texto(q, coluna));
}
int inteiro(const db::TQuery& q, const char* coluna) {
    return static_cast<int>(q.fieldByName(QLatin1String(coluna)).asInteger());
}
// Narrows to 16 bits, so only values from -32768 to 32767 keep their meaning; 40000 would become
// -25536.
qint16 curto(const db::TQuery& q, const char* coluna) {
    return static_cast<qint16>(inteiro(q, coluna));
}
double decimal(const db::TQuery& q, const char* coluna) {
    return q.fieldByName(QLatin1String(coluna)).asFloat();
}
// Only 1 counts as true; 0, 2 and negative values are false.
bool igualAUm(const db::TQuery& q, const char* coluna) {
    return inteiro(q, coluna) == 1;
}
// An empty text stays empty, so the result has one character or none.
QString primeiroCaracter(const db::TQuery& q, const char* coluna) {
    return texto(q, coluna).left(1);
}
QString porta(const db::TQuery& q, const char* coluna) {
    return NomePortaNormalizado(texto(q, coluna));
}
P paridade(const db::TQuery& q, const char* coluna) {
    return ParidadeDoTexto(texto(q, coluna));
}
C controleFluxo(const db::TQuery& q, const char* coluna) {
    return ControleFluxoDoTexto(texto(q, coluna));
}

} // namespace

// Whatever is not recognised, blank text included, ends as ppEspaco and not as ppNenhum. A caller
// that needs to tell a missing setting from a real one must look at the text itself.
TParidadePeriferico ParidadeDoTexto(const QString& texto) {
    const QString t = common::upperFull(texto);
    if (t == QLatin1String("NENHUM"))
        return P::ppNenhum;
    if (t == QLatin1String("PAR"))
        return P::ppPar;
    // Built from UTF-8 because the accented letter takes two bytes there; read as Latin-1 it would
    // become two characters and never match. The unaccented spelling is a different text and falls
    // through to the last return.
    if (t == QString::fromUtf8("ÍMPAR"))
        return P::ppImpar;
    if (t == QLatin1String("MARCA"))
        return P::ppMarca;
    return P::ppEspaco;
}

// Here unknown or blank text means no flow control, unlike the parity conversion, whose fallback
// is a real parity.
TControleFluxo ControleFluxoDoTexto(const QString& texto) {
    const QString t = common::upperFull(texto);
    if (t == QLatin1String("HARDWARE"))
        return C::cfHardware;
    if (t == QLatin1String("SOFTWARE"))
        return C::cfSoftware;
    return C::cfNenhum;
}

// Gives the spellings that ParidadeDoTexto() reads back. "Espaço" has no comparison of its own
// there and returns to ppEspaco through the fallback, so a new parity needs a case in both
// functions.
QString TextoDaParidade(TParidadePeriferico paridade) {
    switch (paridade) {
    case P::ppNenhum:
        return QStringLiteral("Nenhum");
    case P::ppPar:
        return QStringLiteral("Par");
    case P::ppImpar:
        return QString::fromUtf8("Ímpar");
    case P::ppMarca:
        return QStringLiteral("Marca");
    case P::ppEspaco:
        break;
    }
    return QString::fromUtf8("Espaço");
}

// The counterpart of ControleFluxoDoTexto(); "Nenhum" is read back through that function's
// fallback.
QString TextoDoControleFluxo(TControleFluxo controle) {
    switch (controle) {
    case C::cfHardware:
        return QStringLiteral("Hardware");
    case C::cfSoftware:
        return QStringLiteral("Software");
    case C::cfNenhum:
        break;
    }
    return QStringLiteral("Nenhum");
}

// Only a name that is entirely COM and digits is changed: "com3" becomes "COM3". Others, such as
// "/dev/ttyS0" or "COM" without a number, come back as given, because device paths can be
// case-sensitive.
QString NomePortaNormalizado(const QString& porta) {
    static const QRegularExpression estiloDaPlanta(QStringLiteral("^COM[0-9]+$"));
    const QString maiuscula = common::upperFull(porta);
    return estiloDaPlanta.match(maiuscula).hasMatch() ? maiuscula : porta;
}

// An itemBalanca of 0 asks for the default item; another number asks for exactly that item. The
// result is a plain copy of the row, so later changes in the database are seen only by loading
// again.
TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString& nomeEstacao,
                                                           int itemBalanca) {
    TParametrizacaoPeriferico r;
    db::TQuery q(&shell::Data_Base());
    // The text is set before the parameters are looked up, since it is what names them. Both forms
    // of the query contain all three, so the binding below needs no branches.
    q.setSqlLines(instrucaoCarregamento(itemBalanca != 0));
    db::TParam& estacao = q.paramByName(QStringLiteral("NOME_ESTACAO"));
    db::TParam& empresa = q.paramByName(QStringLiteral("CODIGO_EMPRESA"));
    db::TParam& item = q.paramByName(QStringLiteral("ITEM_BALANCA"));
    estacao.setDataType(db::ParamType::Text);
    empresa.setDataType(db::ParamType::Integer);
    item.setDataType(db::ParamType::Integer);
    estacao.setValue(nomeEstacao);
    empresa.setValue(codigoEmpresa);
    item.setValue(itemBalanca);
    q.open();
    // No row leaves the result as constructed, and Parametrizado is set only past this point.
    // Callers can use it to tell an unconfigured workstation from one whose values happen to be
    // zero.
    if (q.isEmpty())
        return r;

    r.Parametrizado = true;
    r.ArmazenaBuffer = igualAUm(q, "ARMAZENA_BUFFER");
    // Model and routine go through upperFull(), so later comparisons do not depend on how they
    // were typed.
    r.Balanca = maiusculas(q, "NOME_MODELO_BALANCA");
    r.TipoRotinaBalanca = maiusculas(q, "ROTINA");
    r.PortaComunicacao = porta(q, "PORTA");
    r.TempoEspera = inteiro(q, "SLEEP");
    r.CaracterEstab = primeiroCaracter(q, "CARACTER_ESTAB");
    // The names differ: CaracterOsc is filled from CARACTER_ZERADA.
    r.CaracterOsc = primeiroCaracter(q, "CARACTER_ZERADA");
    r.MascaraStringPeso = texto(q, "MASCARA_STRING_PESO");
    // Two settings one letter apart: the column ending in BALANCA may come from the item, while
    // the one ending in BALANCAO comes from the workstation alone.
    r.UtilizaEstabilizacaoBalanca = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCA");
    r.UtilizaEstabilizacaoBalancao = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCAO");
    r.TamanhoBuffer = inteiro(q, "TAMANHO_BUFFER");
    r.TamanhoString = inteiro(q, "TAMANHO_STRING");
    r.NumeroDecimais = inteiro(q, "NUMERO_DECIMAIS");
    // The scale's start and end are read as numbers, while those of the readers below are read as
    // texts.
    r.CaracterInicio = inteiro(q, "INICIO_STRING");
    r.CaracterFim = inteiro(q, "FIM_STRING");
    r.PosicoesInicioPeso = inteiro(q, "POSICOES_PESO");
    r.PosicoesInicioEstab = inteiro(q, "POSICOES_ESTAB");
    r.QuantidadeVerificacaoPeso = inteiro(q, "QUANTIDADE_VERIFICACAO_PESO");
    r.VariacaoVerificacaoPeso = decimal(q, "VARIACAO_VERIFICACAO_PESO");
    r.BitsSegundos = inteiro(q, "BITS_SEGUNDOS");
    r.BitsDados = inteiro(q, "BITS_DADOS");
    // Read as a decimal because serial lines may use 1.5 stop bits, which an integer read would
    // cut.
    r.BitsParada = decimal(q, "BITS_PARADA");
    r.Paridade = paridade(q, "PARIDADE");
    r.ControleFluxo = controleFluxo(q, "CONTROLE_FLUXO");
    r.IntervaloPeso = inteiro(q, "INTERVALO_PESO");

    r.PortaComunicacaoLeitor = porta(q, "PORTA_LEITOR");
    r.TipoLeitor = texto(q, "TIPO_LEITOR");
    r.StringInicioLeitor = texto(q, "STRING_INICIO_LEITOR");
    r.StringFimLeitor = texto(q, "STRING_FIM_LEITOR");
    r.BitsSegundosLeitor = inteiro(q, "BITS_SEGUNDOS_LEITOR");
    r.BitsDadosLeitor = inteiro(q, "BITS_DADOS_LEITOR");
    r.BitsParadaLeitor = decimal(q, "BITS_PARADA_LEITOR");
    r.ParidadeLeitor = paridade(q, "PARIDADE_LEITOR");
    r.ControleFluxoLeitor = controleFluxo(q, "CONTROLE_FLUXO_LEITOR");
    r.EnviarFeedBackLeitorSerial = inteiro(q, "ENVIAR_FEEDBACK_LEITOR_SERIAL");
    // These three stand among the reader's fields but belong to the scale: they come from the item
    // or, when it leaves them null, from the scale model.
    r.FormaEnvioPeso = inteiro(q, "FORMA_ENVIO_PESO");
    r.PosicaoInicioIndicadorPesagem = inteiro(q, "POSICAO_INICIO_SEQ_PESAGEM");
    r.TamanhoIndicadorPesagem = inteiro(q, "TAMANHO_SEQ_PESAGEM");

    r.AtivaLeitor2 = inteiro(q, "ATIVA_LEITOR_2");
    r.PortaComunicacaoLeitor2 = porta(q, "PORTA_LEITOR_2");
    r.TipoLeitor2 = texto(q, "TIPO_LEITOR_2");
    r.StringInicioLeitor2 = texto(q, "STRING_INICIO_LEITOR_2");
    r.StringFimLeitor2 = texto(q, "STRING_FIM_LEITOR_2");
    r.BitsSegundosLeitor2 = inteiro(q, "BITS_SEGUNDOS_LEITOR_2");
    r.BitsDadosLeitor2 = inteiro(q, "BITS_DADOS_LEITOR_2");
    r.BitsParadaLeitor2 = decimal(q, "BITS_PARADA_LEITOR_2");
    r.ParidadeLeitor2 = paridade(q, "PARIDADE_LEITOR_2");
    r.ControleFluxoLeitor2 = controleFluxo(q, "CONTROLE_FLUXO_LEITOR_2");
    // This column begins with ENV and not ENVIAR, so its name cannot be formed by adding "_2" to
    // the first reader's.
    r.EnviarFeedBackLeitorSerial2 = inteiro(q, "ENV_FEEDBACK_LEITOR_SERIAL_2");

    r.PortaComunicacaoLeitorPH = porta(q, "PORTA_LEITOR_PH");
    r.TipoLeitorPH = texto(q, "TIPO_LEITOR_PH");
    r.BitsSegundosLeitorPH = inteiro(q, "BITS_SEGUNDOS_LEITOR_PH");
    r.BitsDadosLeitorPH = inteiro(q, "BITS_DADOS_LEITOR_PH");
    r.BitsParadaLeitorPH = decimal(q, "BITS_PARADA_LEITOR_PH");
    r.ParidadeLeitorPH = paridade(q, "PARIDADE_LEITOR_PH");
    r.ControleFluxoLeitorPH = controleFluxo(q, "CONTROLE_FLUXO_LEITOR_PH");
    // Kept as the stored number and not reduced to true or false, as are AtivaLeitor2 and
    // utilizaRFID.
    r.TerminalPossuiLeitorPH = inteiro(q, "UTILIZA_LEITOR_PH");
    r.StringInicioLeitorPH = texto(q, "STRING_INICIO_LEITOR_PH");
    r.StringFimLeitorPH = texto(q, "STRING_FIM_LEITOR_PH");
    r.TamanhoMedicaoPH = inteiro(q, "TAMANHO_MEDICAO_PH");
    r.PosicaoInicioMedicaoPH = inteiro(q, "POSICAO_INICIO_MEDICAO_PH");
    r.NumeroDecimaisMedicaoPH = inteiro(q, "NUMERO_DECIMAIS_MEDICAO_PH");

    r.UsaSpoolImpressaoEtiqueta = igualAUm(q, "USA_SPOOL_IMPRESSAO_ETIQUETA");
    r.TerminalSemPortaSerial = inteiro(q, "TERMINAL_SEM_PORTA_SERIAL");
    r.utilizaRFID = inteiro(q, "UTILIZA_RFID");

    r.EquipClasConfirmacaoAuto = igualAUm(q, "EQUIP_CLAS_CONFIRMACAO_AUTO");
    r.EquipClasCarcIniStr = texto(q, "EQUIP_CLAS_CARC_INI_STR");
    r.EquipClasCarcFimStr = texto(q, "EQUIP_CLAS_CARC_FIM_STR");
    r.EquipClasPortaComunicacao = porta(q, "EQUIP_CLAS_PORTA");
    r.EquipClasBitsSegundos = inteiro(q, "EQUIP_CLAS_BITS_SEGUNDOS");
    r.EquipClasBitsDados = inteiro(q, "EQUIP_CLAS_BITS_DADOS");
    r.EquipClasBitsParada = decimal(q, "EQUIP_CLAS_BITS_PARADA");
    r.EquipClasParidade = paridade(q, "EQUIP_CLAS_PARIDADE");
    r.EquipClasControleFluxo = controleFluxo(q, "EQUIP_CLAS_CONTROLE_FLUXO");
    // The positions and sizes from here to TamanhoCarneMagra pass through curto(), so they must
    // fit in 16 bits.
    r.PosicaoInicialToucinho = curto(q, "EQUIP_CLAS_INICIO_TOUCINHO");
    r.TamanhoToucinho = curto(q, "EQUIP_CLAS_TAMANHO_TOUCINHO");
    r.PosicaoInicialLombo = curto(q, "EQUIP_CLAS_INICIO_LOMBO");
    r.TamanhoLombo = curto(q, "EQUIP_CLAS_TAMANHO_LOMBO");
    r.PosicaoCarneMagra = curto(q, "EQUIP_CLAS_INICIO_PCM");
    r.TamanhoCarneMagra = curto(q, "EQUIP_CLAS_TAMANHO_PCM");

    r.ComandoLeituraPrix = curto(q, "COMANDO_LEITURA_BALANCA");
    // PROTOCOLO_CAPTURA_PESO fills both this field and protocoloCapturaPeso below, so after
    // loading the two hold the same number.
    r.protocoloBalancaPrix = curto(q, "PROTOCOLO_CAPTURA_PESO");
    r.trocarProdBalancaZerada = curto(q, "TROCAR_PROD_BALANCA_ZERADA");
    r.protocoloCapturaPeso = curto(q, "PROTOCOLO_CAPTURA_PESO");
    // The printer ports are copied as written, without the COM normalisation the serial ports get:
    // "com3" stays "com3" here.
    r.portaImpressora1 = texto(q, "PORTA_IMPRESSORA_1");
    r.portaImpressora2 = texto(q, "PORTA_IMPRESSORA_2");
    r.balancaComunicacao = texto(q, "COMUNICACAO");
    r.balancaIP = texto(q, "IP");
    // Read with inteiro() and not curto(), because TCP ports reach 65535 and a 16-bit signed
    // number ends at 32767.
    r.balancaIpPorta = inteiro(q, "IP_PORTA");
    r.terminalDIF = curto(q, "TERMINAL_DIF");
    r.detectar_porta_serial = curto(q, "DETECTAR_PORTA_SERIAL");
    // The identifiers travel as doubles, which hold whole numbers exactly up to 2 to the power of
    // 53.
    r.id_parametro_balanca_item = db::Value(decimal(q, "ID_PARAMETRO_BALANCA_ITEM"));
    r.id_parametro_balanca = db::Value(decimal(q, "ID_PARAMETRO_BALANCA"));
    return r;
}

} // namespace peripherals
