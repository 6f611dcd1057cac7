// The box cycle: the body of the reading loop for one reading.
#include "common/conventions.h"
#include "station/error_codes.h"
#include "station/production_records.h"
#include "station/reading_thread.h"
#include "station/supplier_modes.h"

namespace station {

void TThreadLeitura::CicloCaixa() {
    // 1. Announce.
    if (!FRetorno.isEmpty()) {
        Monitoragem(QStringLiteral("Valor Retorno GetValue(PLC) valido: ") + FRetorno);
        Sincronizar();
        // 2. Remember the reading.
        if (vEsteira == kAsuan || vEsteira == kTorfresma)
            FStringAnterior = FRetorno;
    }

    // 15. Reject: record the error of the box.
    if (!vERRO.isEmpty()) {
        if (vEsteira == kAsuan || vEsteira == kTorfresma)
            FStringAnterior = FRetorno;
        TRegistroProducaoAutomatica registro;
        registro.id_linha_producao = db::Value(linhaDoRegistro());
        registro.string_plc = db::Value(FRetorno);
        registro.mensagem_erro = db::Value(vERRO);
        if (!numero_op.isEmpty())
            registro.id_tabela_pcp = db::Value(numero_op);
        if (!FNumeroCaixa.isEmpty() && !vERRO.startsWith(ERROR_0004.left(10)))
            registro.id_pre_etiqueta = db::Value(common::textToNumber(FNumeroCaixa));
        if (vIdLoteEntrada > 0)
            registro.id_lote_entrada = db::Value(vIdLoteEntrada);
        registro.data_producao = data_producao;
        GravarProducaoAutomatica(*Q_Aux, *Q_InsereProducao_Automatica, registro);
        if (vEsteira == kTorfresma)
            ResponderEquipamento(QStringLiteral("400: ") + vERRO);
    }

    if (!FRetorno.isEmpty() || !vERRO.isEmpty()) {
        Aguardando();
        ExecutaBotaoAtualizar();
    }
    // 16. Back to the loop.
}

} // namespace station
