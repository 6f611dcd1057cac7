/*
 * Turns the numbered message texts into a code list, a fixed error table and an SQL statement that
 * yields the same table. The message list feeds the table, and the table feeds the statement, so
 * the order of the list decides the order of the rows. The list and the table are built once, on
 * first use, and handed out by reference. All the slicing of texts relies on the layout
 * "ERROR_nnnn: description", with four digits.
 */
#include "station/error_codes.h"

#include "common/conventions.h"

namespace station {

const QStringList& mensagensDeErro() {
    static const QStringList mensagens{ERROR_0001, ERROR_0002, ERROR_0003, ERROR_0004, ERROR_0005, ERROR_0006,
                                       ERROR_0007, ERROR_0008, ERROR_0009, ERROR_0010, ERROR_0011, ERROR_0012,
                                       ERROR_0013, ERROR_0014, ERROR_0015, ERROR_0016, ERROR_0017, ERROR_0018,
                                       ERROR_0019, ERROR_0020, ERROR_0021, ERROR_0022, ERROR_0023, ERROR_0024,
                                       ERROR_0025, ERROR_0026, ERROR_0027, ERROR_9992, ERROR_9993, ERROR_9994,
                                       ERROR_9995, ERROR_9996, ERROR_9997, ERROR_9998, ERROR_9999};
    return mensagens;
}

namespace {

// The code is the first 10 characters: "ERROR_0001: Não leitura..." gives "ERROR_0001".
QString codigoDe(const QString& mensagem) {
    return mensagem.left(10);
}
// Skips the 10 characters of the code and the colon and space after it, so the description starts
// at index 12.
QString descricaoDe(const QString& mensagem) {
    return mensagem.mid(12);
}

} // namespace

const QList<LinhaTabelaErros>& tabelaErros() {
    static const QList<LinhaTabelaErros> linhas = [] {
        const QString amostraBalanca = QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g");
        const QString amostraLeitura = QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP%12345g");
        QList<LinhaTabelaErros> tabela;
        for (const QString& mensagem : mensagensDeErro()) {
            const int codigo = codigoDaMensagem(mensagem);
            // Drops 23 to 27, which leaves 30 of the 35 messages. A new code between 23 and 9991
            // stays out of the table unless this range changes.
            if ((codigo > 22 && codigo < 9992))
                continue;
            // Both labels start empty and stay so for 11 to 22 and for 9992 to 9999.
            LinhaTabelaErros linha{codigoDe(mensagem), descricaoDe(mensagem), {}, {}};
            switch (codigo) {
            case 1:
                linha.label1 = QStringLiteral("CB1_Balanza = 0000000000000000000000 Peso = 12345g");
                linha.label2 = QStringLiteral("0000000000000000000000%12345g");
                break;
            case 2:
                linha.label1 = QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 00000g");
                linha.label2 = QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP%00000g");
                break;
            case 3:
            case 4:
            case 5:
            case 7:
            case 8:
            case 9:
                linha.label1 = amostraBalanca;
                linha.label2 = amostraLeitura;
                break;
            case 6:
                linha.label1 = amostraBalanca;
                linha.label2 = QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP");
                break;
            case 10:
                // This row shows the whole message, code prefix included, where the others show a
                // description without it.
                linha.descricao = mensagem;
                linha.label1 = amostraBalanca;
                linha.label2 = QStringLiteral("CCCCCCCCCSSSSSSSSSST00%12345g");
                break;
            case 20:
                // For 20 to 22 the table has its own wording; the message raised under the code is
                // not changed by it.
                linha.descricao = QStringLiteral("Caixa selecionada para Coleta de Amostra.");
                break;
            case 21:
                linha.descricao =
                    QStringLiteral("O.P já atingiu a quantidade de peso programada para este produto.");
                break;
            case 22:
                linha.descricao = QStringLiteral("Falta pesar o restante da O.P");
                break;
            default:
                break;
            }
            tabela.append(linha);
        }
        return tabela;
    }();
    return linhas;
}

QString sqlTabelaErros() {
    // The texts are constants of this unit; quotes are still doubled so any text stays a literal.
    const auto literal = [](const QString& texto) {
        return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QLatin1String("''")) +
               QLatin1Char('\'');
    };
    QStringList selects;
    int ordem = 0;
    for (const LinhaTabelaErros& linha : tabelaErros()) {
        // The number goes in first and the four texts together in one call, so inserted text is
        // not scanned for markers again. A sample such as "%12345g" would otherwise read as marker
        // %12.
        selects.append(
            QStringLiteral("select %1 ORDEM, %2 CODIGO, %3 DESCRICAO, %4 LABEL1, %5 LABEL2 from dual")
                .arg(++ordem)
                .arg(literal(linha.codigo), literal(linha.descricao), literal(linha.label1),
                     literal(linha.label2)));
    }
    // The derived table is named: the plant's server requires it.
    return QStringLiteral(
               "select CODIGO, DESCRICAO, LABEL1, LABEL2 from (\n%1\n) TABELA_ERROS order by ORDEM")
        .arg(selects.join(QStringLiteral("\nunion all\n")));
}

// The text keeps the "ERROR_0022" prefix, so codigoDaMensagem still gives 22, but it never equals
// the ERROR_0022 constant.
QString ERROR_0022_ConcluirOrdem(const QString& ordem, double restanteKg) {
    return QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( ") + ordem +
           QStringLiteral(" ), falta pesar ") + common::formatNumber(QStringLiteral("#,##0.00"), restanteKg) +
           QStringLiteral(" Kg, é necessário concluir a mesma!");
}

int codigoDaMensagem(const QString& mensagem) {
    const QString texto = mensagem.trimmed();
    if (!texto.contains(QLatin1String("ERROR")))
        return 0;
    bool numero = false;
    // The digits are taken at a fixed place, right after "ERROR_": "ERROR_0022: Falta..." gives
    // "0022", then 22. With other text in front, as in "x ERROR_0001", the slice is "R_00" and the
    // result is 0.
    const int codigo = texto.mid(6, 4).toInt(&numero);
    return numero ? codigo : 0;
}

} // namespace station
