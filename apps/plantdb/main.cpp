// The plant database tool: creates a plant database, loads the demo plant, and shows what a plant
// database holds.
#include "db/errors.h"
#include "db/plant_schema.h"
#include "db/postgresql_engine.h"
#include "db/query.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

// One static stream, built on the first call, serves every normal line the tool prints, so pieces
// written by different functions share a buffer and keep their order. Error texts go to stderr
// through streams of their own.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Returns the exit code itself, so main can write "return usage()"; 2 marks a wrong command line,
// while failures during the work give 1. The temporary stream writes its text out when it is
// destroyed at the end of the statement.
int usage() {
    QTextStream(stderr)
        << "usage:\n"
           "  plantdb create DATABASE               create (or complete) a plant database\n"
           "  plantdb demo DATABASE [WORKSTATION]   load the demo plant (workstation: host name)\n"
           "  plantdb show DATABASE                 show what a plant database holds\n"
           "  plantdb printer DATABASE WORKSTATION PORT\n"
           "                                        set the workstation's label printer port (a device,\n"
           "                                        a file, GENERIC, TSPRN or tcp://HOST:PORT)\n"
           "DATABASE: a file, or a server's postgresql://USER@HOST:PORT/NAME URL.\n";
    return 2;
}

// A text as one word of a shell command line.
QString shellQuoted(const QString& text) {
    // Inside single quotes a POSIX shell takes every character literally except the quote itself,
    // so each one is replaced by a closing quote, an escaped quote and a reopening quote: a'b
    // becomes 'a'\''b'. The replacement works on a copy because QString::replace changes the
    // string in place.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("'\\''")) +
           QLatin1Char('\'');
}

// Prints a statement's rows as an aligned table under a title.
void printTable(db::TDatabase& database, const QString& title, const QString& statement) {
    // The whole result is fetched first: the title needs the row count and the column widths
    // depend on every row, so nothing can be printed as rows arrive.
    const db::ResultSet result = database.execute(statement);
    out() << "\n== " << title << " (" << result.rows.size() << ")\n";
    // Widths start from the column names, so a result without rows still prints its header line.
    std::vector<int> widths;
    for (const db::Column& column : result.columns)
        widths.push_back(static_cast<int>(column.name.size()));
    std::vector<std::vector<QString>> texts;
    for (const auto& row : result.rows) {
        std::vector<QString> line;
        for (size_t c = 0; c < row.size(); ++c) {
            // A null is shown as "-", which keeps it distinct from an empty text.
            QString text = row[c].isNull() ? QStringLiteral("-") : row[c].asString();
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            // Caps a cell at 48 characters: a text of 48 stays whole, one of 49 becomes its first
            // 45 plus three dots. This must come before the width is updated, or one long text
            // would widen the whole column.
            if (text.size() > 48)
                text = text.left(45) + QStringLiteral("...");
            // Indexing by the cell's position requires that a row has no more cells than the
            // result has columns.
            widths[c] = std::max(widths[c], static_cast<int>(text.size()));
            line.push_back(text);
        }
        texts.push_back(std::move(line));
    }
    // Pads each cell to its column's width plus two blanks of separation, then trims the padding
    // left after the last cell. It captures the widths by reference and is called only once they
    // are final.
    auto printLine = [&](const std::vector<QString>& cells) {
        QString line;
        for (size_t c = 0; c < cells.size(); ++c)
            line += cells[c].leftJustified(widths[c] + 2);
        out() << line.trimmed() << '\n';
    };
    std::vector<QString> header;
    for (const db::Column& column : result.columns)
        header.push_back(column.name.toUpper());
    printLine(header);
    for (const auto& line : texts)
        printLine(line);
}

void show(db::TDatabase& database) {
    printTable(database, QStringLiteral("Empresa"),
               QStringLiteral("select codigo_empresa, razao_social, nome_fantasia from zolta_fis.empresa "
                              "order by codigo_empresa"));
    // Lines without a supplier get a label instead of a null, and since the sort is on that first
    // output column they are listed together.
    printTable(database, QStringLiteral("Linhas por fornecedor"),
               QStringLiteral(
                   "select nvl(fornecedor_esteira_automat, '(balança e leitor)') fornecedor, "
                   "id_linha_producao linha, descricao, host_automatizacao host, port_automatizacao porta, "
                   "imprime_etiqueta_erro etiqueta_erro, ativa, utiliza_esteira_automatizada automatizada "
                   "from zolta_pcp.linha_producao order by 1, 2"));
    printTable(database, QStringLiteral("Produtos"),
               QStringLiteral("select p.sequencial_produto seq, p.codigo_produto codigo, p.descricao, "
                              "p.codigo_unidade_medida un, p.peso_liquido, p.tara_producao tara "
                              "from zolta_ven.produto p order by p.codigo_produto"));
    // Both joins are inner, so an order without items, or an item whose product row is absent,
    // does not appear.
    printTable(
        database, QStringLiteral("Ordens de produção e itens"),
        QStringLiteral("select t.id_tabela_pcp op, t.descricao, t.id_linha_producao linha, "
                       "to_char(t.data_programacao, 'DD/MM/YYYY') programacao, t.situacao, "
                       "i.id_item_tabela_pcp item, p.codigo_produto produto, i.quantidade_produzir qtd, "
                       "i.tipo_unidade_medida un, i.situacao situacao_item "
                       "from zolta_pcp.tabela_pcp t "
                       "join zolta_pcp.item_tabela_pcp i on i.id_tabela_pcp = t.id_tabela_pcp "
                       "join zolta_ven.produto p on p.sequencial_produto = i.sequencial_produto "
                       "order by t.id_tabela_pcp, i.id_item_tabela_pcp"));
    // The left join keeps pre-labels that have no matching product, grouped per line under "-".
    // The first and last numbers are only the extremes; the count can be smaller than their span
    // when numbers are missing between them.
    printTable(
        database, QStringLiteral("Pré-etiquetas por linha e produto"),
        QStringLiteral("select pe.id_linha_producao linha, p.codigo_produto produto, count(*) quantidade, "
                       "min(pe.id_pre_etiqueta) primeira, max(pe.id_pre_etiqueta) ultima, "
                       "min(pe.codigo_barras) exemplo_codigo_barras "
                       "from zolta_pcp.pre_etiqueta pe "
                       "left join zolta_ven.produto p on p.sequencial_produto = pe.sequencial_produto "
                       "group by pe.id_linha_producao, p.codigo_produto order by 1, 2"));
    // Left joins keep a workstation that has no scale item. The item's own port wins over the
    // workstation's, and a missing scale id is looked up as 0, so the model columns are filled
    // only if a scale with that id exists.
    printTable(database, QStringLiteral("Periféricos da estação"),
               QStringLiteral("select pb.estacao, pb.codigo_empresa empresa, pbi.descricao_balanca balanca, "
                              "pbi.comunicacao, nvl(pbi.porta, pb.porta) porta, pbi.ip, pbi.ip_porta, "
                              "b.nome_modelo_balanca modelo, b.rotina, pb.porta_leitor leitor, "
                              "pb.porta_impressora_1 impressora, pb.resolucao_impressora_zebra resolucao "
                              "from zolta_pcp.parametro_balanca pb "
                              "left join zolta_pcp.parametro_balanca_item pbi "
                              "on pbi.id_parametro_balanca = pb.id_parametro_balanca "
                              "left join zolta_pcp.balanca b on b.id_balanca = nvl(pbi.id_balanca, 0) "
                              "order by pb.estacao, pbi.id_parametro_balanca_item"));
    // The dpi column is assembled from whichever layout texts are present: one with the 203 and
    // 600 versions shows "203 600".
    printTable(
        database, QStringLiteral("Layouts de etiqueta"),
        QStringLiteral("select l.id_layout_exp id, l.descricao, l.tipo, nvl(l.novo_layout, 0) novo, "
                       "case when l.layout_etiqueta is null then '' else '203 ' end || "
                       "case when l.layout_etiqueta_300dpi is null then '' else '300 ' end || "
                       "case when l.layout_etiqueta_600dpi is null then '' else '600' end dpi, l.ativo "
                       "from zolta_ven.layout_exp l order by l.id_layout_exp"));
    out().flush();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString& command = args[0];
    // Holds either a file path or a server URL, whichever the user gave.
    const QString& file = args[1];
    const bool server = db::PostgresqlEngine::isConnectionString(file);
    // The form used in messages: a URL loses its password, and a path is made absolute so the user
    // sees which file was meant.
    const QString shown =
        server ? db::PostgresqlEngine::withoutPassword(file) : QFileInfo(file).absoluteFilePath();
    try {
        db::TDatabase database(QStringLiteral("Data_Base"));
        if (command == QLatin1String("create")) {
            database.open(file);
            db::createPlantSchema(database);
            out() << "Plant database ready: " << shown << '\n';
        } else if (command == QLatin1String("demo")) {
            database.open(file);
            // Runs here too, so the demo can be loaded without a "create" beforehand.
            db::createPlantSchema(database);
            const QString workstation = args.size() > 2 ? args[2] : db::defaultWorkstationName();
            db::loadDemoPlant(database, workstation);
            out() << "Demo plant loaded for workstation " << workstation.toUpper() << '\n';
        } else if (command == QLatin1String("printer")) {
            if (args.size() != 4)
                return usage();
            database.open(file);
            // The name is upper-cased here and in the SQL, so the match ignores case. The same
            // parameter serves the check and the update.
            const std::vector<db::BoundParameter> estacao{
                {QStringLiteral("estacao"), db::Value(args[2].toUpper())}};
            // An update that matches no row is not an error in SQL, so a mistyped workstation
            // would otherwise be reported as changed. count(*) without grouping returns exactly
            // one row, which makes rows[0][0] valid.
            if (database
                    .execute(QStringLiteral("select count(*) from zolta_pcp.parametro_balanca "
                                            "where upper(estacao) = :estacao"),
                             estacao)
                    .rows[0][0]
                    .asInteger() == 0)
                throw db::DatabaseError(QStringLiteral("Estação sem periféricos: %1").arg(args[2].toUpper()));
            database.execute(
                QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = :porta "
                               "where upper(estacao) = :estacao"),
                {{QStringLiteral("porta"), db::Value(args[3])}, estacao[0]});
            out() << "Label printer of " << args[2].toUpper() << ": " << args[3] << '\n';
        } else if (command == QLatin1String("show")) {
            // Only a path can be checked on disk, so a server URL skips this test.
            if (!server && !QFileInfo::exists(file))
                throw db::DatabaseError(QStringLiteral("Banco de dados não encontrado: %1").arg(file));
            database.open(file, db::TDatabase::OpenMode::ReadOnly);
            try {
                // A probe for a plant table, so another kind of database gets one clear message
                // instead of a raw SQL error. An empty table passes, since only the query's
                // success counts.
                database.execute(QStringLiteral("select count(*) from zolta_fis.empresa"));
            } catch (const db::DatabaseError&) {
                throw db::DatabaseError(QStringLiteral("%1 não é um banco de dados da planta").arg(shown));
            }
            show(database);
        } else {
            // Reached before any database is opened, so an unknown command touches nothing.
            return usage();
        }
    } catch (const db::MissingServerExtensionError& missing) {
        // One line: what is missing and the command a superuser runs once, with their own login (the
        // connection's, and the password it may hold, are left out).
        QTextStream(stderr) << "plantdb: " << missing.message() << "; um superusuário deve executar: psql -d "
                            << shellQuoted(db::PostgresqlEngine::withoutLogin(file))
                            << " -c \"create extension " << missing.extension() << "\"\n";
        return 1;
    } catch (const std::exception& error) {
        // The message is decoded as UTF-8 so that accented letters in the Portuguese texts
        // survive.
        QTextStream(stderr) << "plantdb: " << QString::fromUtf8(error.what()) << '\n';
        return 1;
    }
    return 0;
}
