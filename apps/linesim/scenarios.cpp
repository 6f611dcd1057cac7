// Scenarios: the boxes the equipment plays, from a scenario file or from the unused pre-labels of a
// plant database.
#include "db/database.h"
#include "db/errors.h"
#include "db/postgresql_engine.h"
#include "simulated_equipment.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cmath>

namespace linesim {

namespace {

// Entries must stay lower case: lerCampo and cenarioDoBanco lower the caller's text before looking
// it up here. The order shows only in the "known:" part of the error messages.
const QStringList kFalhas{QStringLiteral("drop"),  QStringLiteral("garble"), QStringLiteral("silent"),
                          QStringLiteral("twice"), QStringLiteral("erro1"),  QStringLiteral("erro2"),
                          QStringLiteral("erro3"), QStringLiteral("erro4"),  QStringLiteral("noleido"),
                          QStringLiteral("short"), QStringLiteral("letter")};

// The widest numbers the wire formats have room for.
constexpr qint64 kMaiorPreEtiqueta = 9999999999;
constexpr qint64 kMaiorProduto = 999999999;
// Also limits the piece count taken from a plant database: a pre-label above it gets a drawn count
// instead.
constexpr int kMaisPecas = 99;
constexpr double kMaiorPesoKg = 9999.999;

// An empty name passes because it stands for a box without a fault, so "falha=" is valid in a
// scenario file. The comparison is case-sensitive, so callers pass lower case.
bool falhaConhecida(const QString& falha) {
    return falha.isEmpty() || kFalhas.contains(falha);
}

// A whole number in [0, maior], or an explanation of why not.
bool lerInteiro(const QString& texto, qint64 maior, qint64* valor, QString* problema) {
    bool ok = false;
    const qint64 numero = texto.toLongLong(&ok);
    // toLongLong accepts a leading plus sign, so "+5" needs its own check. Digits too many for 64
    // bits also end here, reported as not a whole number rather than out of range.
    if (!ok || texto.startsWith(QLatin1Char('+'))) {
        *problema = QStringLiteral("\"%1\" is not a whole number").arg(texto);
        return false;
    }
    // A negative number such as "-5" parses well and is refused here. On either failure *valor
    // keeps what it had.
    if (numero < 0 || numero > maior) {
        *problema = QStringLiteral("%1 is out of range (0 to %2)").arg(texto).arg(maior);
        return false;
    }
    *valor = numero;
    return true;
}

// Reads one "key=value" field into the box; false with the problem on a bad field.
bool lerCampo(const QString& campo, Caixa& caixa, QStringList& vistos, QString* problema) {
    const qsizetype igual = campo.indexOf(QLatin1Char('='));
    // Covers both a field without "=" (-1) and one with an empty key, such as "=5" (0). Only the
    // first "=" splits the field, so a value may contain more of them.
    if (igual <= 0) {
        *problema = QStringLiteral("\"%1\" is not key=value").arg(campo);
        return false;
    }
    const QString chave = campo.left(igual).toLower();
    const QString valor = campo.mid(igual + 1);
    // The key is already in lower case, so "Peso=12 peso=13" counts as a repeat. The caller starts
    // a new vistos for each box, so the same key may appear on every line.
    if (vistos.contains(chave)) {
        *problema = QStringLiteral("%1 given twice").arg(chave);
        return false;
    }
    vistos << chave;
    qint64 numero = 0;
    if (chave == QLatin1String("preetiqueta")) {
        if (!lerInteiro(valor, kMaiorPreEtiqueta, &numero, problema))
            return false;
        caixa.preEtiqueta = numero;
    } else if (chave == QLatin1String("alfa")) {
        if (valor.size() > 7) {
            *problema = QStringLiteral("alfa \"%1\" is longer than 7 characters").arg(valor);
            return false;
        }
        caixa.idAlfa = valor;
    } else if (chave == QLatin1String("produto")) {
        if (!lerInteiro(valor, kMaiorProduto, &numero, problema))
            return false;
        caixa.codigoProduto = numero;
    } else if (chave == QLatin1String("pecas")) {
        if (!lerInteiro(valor, kMaisPecas, &numero, problema))
            return false;
        caixa.pecas = static_cast<int>(numero);
    } else if (chave == QLatin1String("peso")) {
        // Takes 0 to 9999.999 with a point or a comma: "12,5" and "7" pass, while "12.", ".5" and
        // "-1" do not. Static, so the pattern is built once.
        static const QRegularExpression kDecimal(QStringLiteral("^\\d{1,4}([.,]\\d{1,3})?$"));
        if (!kDecimal.match(valor).hasMatch()) {
            *problema = QStringLiteral("peso \"%1\" is not a weight in kg (up to 3 decimals)").arg(valor);
            return false;
        }
        caixa.pesoKg = QString(valor).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    } else if (chave == QLatin1String("falha")) {
        const QString falha = valor.toLower();
        if (!falhaConhecida(falha)) {
            *problema = QStringLiteral("unknown fault \"%1\" (known: %2)").arg(valor, kFalhas.join(u", "));
            return false;
        }
        caixa.falha = falha;
    } else {
        *problema = QStringLiteral("unknown field \"%1\" (known: preetiqueta, alfa, produto, pecas, peso, "
                                   "falha)")
                        .arg(campo.left(igual));
        return false;
    }
    return true;
}

// Lets a failing function set the message and return an empty list in one statement. erro may be
// null, and then the reason is lost.
QList<Caixa> falhou(QString* erro, const QString& mensagem) {
    if (erro)
        *erro = mensagem;
    return {};
}

} // namespace

// One bad field discards the whole scenario, including the boxes already read. A text with only
// blank lines and "#" lines also gives an empty list, so a caller needs erro to tell that from a
// failure.
QList<Caixa> lerCenario(const QString& texto, QString* erro) {
    QList<Caixa> caixas;
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        // Trimming removes the "\r" of Windows line ends and the outer spaces that would make the
        // split below yield empty fields. A "#" marks a comment only at the start of a line; after
        // a field it is read as another field and fails.
        const QString linha = linhas[n].trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#')))
            continue;
        Caixa caixa;
        QStringList vistos;
        for (const QString& campo : linha.split(QRegularExpression(QStringLiteral("\\s+")))) {
            QString problema;
            // n counts blank and comment lines too, so n + 1 is the line number an editor shows.
            if (!lerCampo(campo, caixa, vistos, &problema))
                return falhou(erro, QStringLiteral("line %1: %2").arg(n + 1).arg(problema));
        }
        caixas << caixa;
    }
    if (erro)
        erro->clear();
    return caixas;
}

QList<Caixa> lerArquivoCenario(const QString& caminho, QString* erro) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return falhou(erro,
                      QStringLiteral("cannot read the scenario %1: %2").arg(caminho, arquivo.errorString()));
    QList<Caixa> caixas = lerCenario(QString::fromUtf8(arquivo.readAll()), erro);
    // lerCenario clears erro when it succeeds, so text found here comes from this call and not
    // from an earlier one.
    if (erro && !erro->isEmpty())
        *erro = QStringLiteral("%1: %2").arg(caminho, *erro);
    return caixas;
}

// Turns unused pre-labels, in id order, into at most quantidade boxes and gives a fault to every
// aCadaRuim-th one, taking falhasRuins in turn. A linhaProducao of 0 means all lines.
QList<Caixa> cenarioDoBanco(const QString& arquivoBanco, int quantidade, int aCadaRuim,
                            const QStringList& falhasRuins, QString* erro, qint64 linhaProducao) {
    QStringList falhas;
    for (const QString& falha : falhasRuins) {
        // falhaConhecida accepts an empty name, so it is refused here first: a box chosen to be
        // bad must have a real fault.
        if (falha.isEmpty() || !falhaConhecida(falha.toLower()))
            return falhou(erro,
                          QStringLiteral("unknown fault \"%1\" (known: %2)").arg(falha, kFalhas.join(u", ")));
        falhas << falha.toLower();
    }
    if (!db::PostgresqlEngine::isConnectionString(arquivoBanco) && !QFileInfo(arquivoBanco).isFile())
        return falhou(erro, QStringLiteral("plant database not found: %1").arg(arquivoBanco));

    // A pre-label is used once a production record names it: the stock entry of a box reaches its
    // pre-label through that record, and the pre-label gets the date it was weighed into a lot.
    // The weight window: the product's standard weight window if it has one, else 10 to 20 kg,
    // narrowed to the weight limits the active orders of the pre-label's line set for the product.
    // That is the box's net weight: the scale weighs it in its packaging (the box, or the plastic
    // wrapping that replaces it, and each piece's own wrap).
    // With a production line, only that line's pre-labels.
    const QString consulta = QStringLiteral(
        "select pe.id_pre_etiqueta, pe.id_alfa, p.codigo_produto, pe.pecas, p.permite_peso_padrao, "
        "       p.peso_liquido, p.variacao_peso_padrao_minimo, p.variacao_peso_padrao_maximo, "
        "       (select max(i.limite_minimo_peso) from zolta_pcp.item_tabela_pcp i "
        "          join zolta_pcp.tabela_pcp t on t.id_tabela_pcp = i.id_tabela_pcp "
        "         where t.id_linha_producao = pe.id_linha_producao "
        "           and i.sequencial_produto = pe.sequencial_produto "
        "           and t.situacao = 'A' and i.situacao = 'A') minimo_ordem, "
        "       (select min(i.limite_maximo_peso) from zolta_pcp.item_tabela_pcp i "
        "          join zolta_pcp.tabela_pcp t on t.id_tabela_pcp = i.id_tabela_pcp "
        "         where t.id_linha_producao = pe.id_linha_producao "
        "           and i.sequencial_produto = pe.sequencial_produto "
        "           and t.situacao = 'A' and i.situacao = 'A') maximo_ordem, "
        "       decode(nvl(emb.utiliza_embalagem_plastica, 0), 1, emb.peso_embalagem_plastica, emb.peso) "
        "tara_embalagem, "
        "       emb.peso_embalagem_individual "
        "  from zolta_pcp.pre_etiqueta pe "
        "  join zolta_ven.produto p on p.sequencial_produto = pe.sequencial_produto "
        "  left join zolta_ven.embalagem emb on emb.id_embalagem = p.id_embalagem "
        " where pe.data_criacao is null "
        "   and not exists (select 1 from zolta_pcp.producao_automatica pa "
        "                    where pa.id_pre_etiqueta = pe.id_pre_etiqueta) "
        "   and (:linha = 0 or pe.id_linha_producao = :linha) "
        " order by pe.id_pre_etiqueta");

    // Gives each call its own connection name, even when calls run in several threads at once.
    static QAtomicInt conexoes;
    // Declared outside the try because the loop below reads the rows after banco has been
    // destroyed.
    db::ResultSet linhas;
    try {
        db::TDatabase banco(QStringLiteral("linesim_cenario_%1").arg(conexoes.fetchAndAddRelaxed(1)));
        banco.open(arquivoBanco, db::TDatabase::OpenMode::ReadOnly);
        linhas = banco.execute(
            consulta, {{QStringLiteral("linha"), db::Value(static_cast<std::int64_t>(linhaProducao))}});
    } catch (const std::exception& falha) {
        // arquivoBanco may be a connection string, so it goes through withoutPassword before it is
        // quoted in the message.
        return falhou(erro, QStringLiteral("cannot read the pre-labels of %1: %2")
                                .arg(db::PostgresqlEngine::withoutPassword(arquivoBanco),
                                     QString::fromUtf8(falha.what())));
    }

    QList<Caixa> caixas;
    // The indexes into linha follow the order of the select list, so a column added or moved in
    // the query must be matched here.
    for (const auto& linha : linhas.rows) {
        // The query has no row limit, so the cut is made here. Rows skipped below do not count
        // towards quantidade.
        if (caixas.size() >= quantidade)
            break;
        bool numerico = false;
        const qint64 codigo = linha[2].asString().trimmed().toLongLong(&numerico);
        if (!numerico || codigo < 0 || codigo > kMaiorProduto)
            continue; // a product code no equipment can write
        Caixa caixa;
        caixa.preEtiqueta = linha[0].asInteger();
        caixa.idAlfa = linha[1].asString();
        caixa.codigoProduto = codigo;

        double minimo = 10;
        double maximo = 20;
        const double liquido = linha[5].asFloat();
        const double abaixo = linha[6].asFloat();
        const double acima = linha[7].asFloat();
        // The standard window needs the product's flag, a positive net weight and at least one
        // positive variation. With 15 kg, 0.5 below and 0 above, it runs from 14.5 to 15 kg.
        if (linha[4].asInteger() == 1 && liquido > 0 && (abaixo > 0 || acima > 0)) {
            minimo = liquido - abaixo;
            maximo = liquido + acima;
        }
        const double minimoOrdem = linha[8].isNull() ? minimo : std::max(minimo, linha[8].asFloat());
        const double maximoOrdem = linha[9].isNull() ? maximo : std::min(maximo, linha[9].asFloat());
        // Order limits that do not overlap the window are dropped together: for 14.5 to 15 kg and
        // an order minimum of 16, the window stays as it was.
        if (minimoOrdem <= maximoOrdem) {
            minimo = minimoOrdem;
            maximo = maximoOrdem;
        }
        // Each pre-label draws from its own generator: the same box whatever else is in the list.
        QRandomGenerator sorteio(static_cast<quint32>(caixa.preEtiqueta));
        // Works in whole hundredths of a kilogram, rounded inwards to stay within the window. The
        // 1e-6 absorbs binary error: 1.1 * 100 comes out slightly above 110, and a bare ceil would
        // give 111.
        const auto centesimoMinimo = static_cast<qint64>(std::ceil(minimo * 100 - 1e-6));
        // A window with no whole hundredth inside, such as 10.001 to 10.004, gives 1001 and 1000.
        // Raising the maximum to 1001 keeps the range for the draw from being empty.
        const auto centesimoMaximo =
            std::max(centesimoMinimo, static_cast<qint64>(std::floor(maximo * 100 + 1e-6)));
        // bounded excludes its upper end, hence the + 1. The weight is drawn before the pieces, so
        // it stays the same whether or not the piece count needs a draw; swapping them would
        // change the boxes.
        const qint64 liquidoCentesimos = sorteio.bounded(centesimoMinimo, centesimoMaximo + 1);
        const qint64 pecasEtiqueta = linha[3].isNull() ? 0 : linha[3].asInteger();
        // A null, zero, negative or over-large count is replaced by a draw from 8 to 16.
        caixa.pecas = pecasEtiqueta > 0 && pecasEtiqueta <= kMaisPecas
                          ? static_cast<int>(pecasEtiqueta)
                          : static_cast<int>(sorteio.bounded(8, 17));
        const double tara = linha[10].asFloat() + caixa.pecas * linha[11].asFloat();
        // The packaging is rounded to hundredths and added as an integer. A net 1450 with a 0.5 kg
        // box and 10 wraps of 0.02 kg gives 1450 + 70, so 15.20 kg.
        caixa.pesoKg = static_cast<double>(liquidoCentesimos + qRound64(tara * 100)) / 100.0;

        const auto numero = caixas.size() + 1;
        // With aCadaRuim 3 and the faults drop and silent, box 3 gets drop, box 6 silent and box 9
        // drop again. Testing aCadaRuim > 0 first avoids a division by zero.
        if (aCadaRuim > 0 && !falhas.isEmpty() && numero % aCadaRuim == 0)
            caixa.falha = falhas[(numero / aCadaRuim - 1) % falhas.size()];
        caixas << caixa;
    }
    // The list can be empty without an error, when no pre-label is unused or every row was
    // skipped.
    if (erro)
        erro->clear();
    return caixas;
}

} // namespace linesim
