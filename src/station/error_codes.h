#pragma once
// The numbered messages of the station. Raising a code means assigning its whole text to the turn's
// error slot; the first code raised in a turn decides, later checks run only while the slot is empty.

#include <QString>
#include <QStringList>

namespace station {

inline const QString ERROR_0001 = QStringLiteral("ERROR_0001: Não leitura de pré-etiqueta na balança");
inline const QString ERROR_0002 = QStringLiteral("ERROR_0002: Não leitura de peso na balança");
inline const QString ERROR_0003 =
    QStringLiteral("ERROR_0003: Peso fora do range ou diferente com o primário");
inline const QString ERROR_0004 =
    QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)");
inline const QString ERROR_0005 =
    QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)");
inline const QString ERROR_0006 = QStringLiteral("ERROR_0006: Código sem ordem de produção");
inline const QString ERROR_0007 = QStringLiteral("ERROR_0007: Peso médio não coincide com pesagem");
inline const QString ERROR_0008 = QStringLiteral("ERROR_0008: Peso abaixo do permitido");
inline const QString ERROR_0009 = QStringLiteral("ERROR_0009: Peso acima do permitido");
inline const QString ERROR_0010 = QStringLiteral("ERROR_0010: Não leitura de quantidade de peças");
inline const QString ERROR_0011 = QStringLiteral("ERROR_0011: Quantidade de peças abaixo do permitido");
inline const QString ERROR_0012 = QStringLiteral("ERROR_0012: Quantidade de peças acima do permitido");
inline const QString ERROR_0013 = QStringLiteral("ERROR_0013: Quantidade de OP acima do permitido");
inline const QString ERROR_0014 =
    QStringLiteral("ERROR_0014: Linha de produção não está ativa ou não pertence a linha automática");
inline const QString ERROR_0015 =
    QStringLiteral("ERROR_0015: Utilização de peso padrão fora do limite mínimo e máximo permitidos");
inline const QString ERROR_0016 = QStringLiteral("ERROR_0016: Item já concluído!");
inline const QString ERROR_0017 =
    QStringLiteral("ERROR_0017: Quantidade de peça informada ultrapassou a quantidade restante possível em "
                   "relação a matéria prima que entrou na produção!");
inline const QString ERROR_0018 = QStringLiteral("ERROR_0018: Coleta de amostra não realizada!");
inline const QString ERROR_0019 =
    QStringLiteral("ERROR_0019: Layout de etiqueta com diferença no tamanho de caracteres permitidos.");
inline const QString ERROR_0020 = QStringLiteral("ERROR_0020: Caixa selecionada para amostra.");
inline const QString ERROR_0021 =
    QStringLiteral("ERROR_0021: Esta O.P já atingiu a quantidade de peso programada para este produto!");
inline const QString ERROR_0022 = QStringLiteral("ERROR_0022: Falta pesar o restante da O.P");
// What ERROR_0022 raises: the order of the line that must be finished first and the weight it still
// misses, in kg with two decimals in the workstation's number format.
QString ERROR_0022_ConcluirOrdem(const QString& ordem, double restanteKg);
inline const QString ERROR_0023 = QStringLiteral("ERROR_0023: Não leitura de pré-etiqueta na Aplipack");
inline const QString ERROR_0024 = QStringLiteral("ERROR_0024: Timeout do leitor (ERRO1) Torfresma");
inline const QString ERROR_0025 = QStringLiteral("ERROR_0025: Falha na leitura (ERRO2) Torfresma");
inline const QString ERROR_0026 = QStringLiteral("ERROR_0026: Falha comunicaçõa balança (ERRO3) Torfresma");
inline const QString ERROR_0027 = QStringLiteral("ERROR_0027: Falha balança (ERRO4) Torfresma");
inline const QString ERROR_9992 = QStringLiteral("ERROR_9992: Erro na impressão da etiqueta testeira");
inline const QString ERROR_9993 =
    QStringLiteral("ERROR_9993: Erro ao montar estrutura de leitura: Quantidade de tag's divergente");
inline const QString ERROR_9994 =
    QStringLiteral("ERROR_9994: Erro ao buscar nomes da tag's na tabela de parâmetros");
inline const QString ERROR_9995 =
    QStringLiteral("ERROR_9995: Tag referente ao servidor divergente ou não parametrizada");
inline const QString ERROR_9996 =
    QStringLiteral("ERROR_9996: Tag referente ao identificador de leitura divergente ou não parametrizada");
inline const QString ERROR_9997 =
    QStringLiteral("ERROR_9997: Tag referente aos dados da balança divergente ou não parametrizada");
inline const QString ERROR_9998 =
    QStringLiteral("ERROR_9998: Tag referente a confirmação de leitura divergente ou não parametrizada");
inline const QString ERROR_9999 = QStringLiteral("ERROR_9999: Erro geral");

// Every message of the station, in code order.
const QStringList& mensagensDeErro();

// One row of the fixed error table the error-table report lists.
struct LinhaTabelaErros {
    QString codigo;
    QString descricao;
    QString label1;
    QString label2;
};
// Codes 0001 to 0022, then 9992 to 9999, in that order.
const QList<LinhaTabelaErros>& tabelaErros();
// The fixed table as one statement (a union of rows from dual), the text of the window's list.
QString sqlTabelaErros();

// The number in characters 7 to 10 of a trimmed message that contains "ERROR" anywhere; 0 when
// there is none or it is not a number. The grid colours its rows by it.
int codigoDaMensagem(const QString& mensagem);

} // namespace station
