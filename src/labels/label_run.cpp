/*
 * Prepares a label run from its own copy of the request, finds the run's connection by name, and
 * passes problem texts to the display hook through fields the run shares.
 */
#include "labels/label_run.h"

#include "db/database.h"

namespace labels {

namespace {
const QString kBancoPrincipal = QStringLiteral("data_base");
}

TExecucaoEtiqueta::TExecucaoEtiqueta(const TEtiqueta& etq, bool etqInterna) : etiqueta(etq) {
    if (etqInterna) {
        etiqueta.etiquetaInterna = true;
        // Taken before the count is overwritten: a request for 12 internal labels keeps 12 here
        // and then produces one label.
        quantidadeEtiquetasInternas = etiqueta.qtdEtiquetas;
        etiqueta.qtdEtiquetas = 1;
    } else {
        etiqueta.Q_ParametrosAdicionais = nullptr;
        etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
        etiqueta.etiquetaInterna = false;
    }
    dataBaseNameThread = etiqueta.dataBaseName.trimmed();
    if (dataBaseNameThread.isEmpty())
        dataBaseNameThread = kBancoPrincipal;
}

TExecucaoEtiqueta::~TExecucaoEtiqueta() = default;

db::TDatabase& TExecucaoEtiqueta::banco() const {
    return db::TDatabase::byName(dataBaseNameThread);
}

void TExecucaoEtiqueta::mostraProblema(const QString& texto, std::int32_t tamanhoFonte) {
    mensagemSincronizada = texto;
    tamanhoFonteMsg = tamanhoFonte;
    disparaSomErro = true;
    MostraMensagem();
}

} // namespace labels
