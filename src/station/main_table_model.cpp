/*
 * Pages production records into the grid by key instead of by offset. A refresh in carregar
 * replaces the columns and rows with the first page; each fetchMore then appends the page below
 * the key of the last row held. Both read through ler, which asks for one row too many, and store
 * through acrescentar, which drops that row and turns its presence into m_haMais. Column names are
 * resolved to positions once per refresh, so data only has to index. Nothing can be fetched until
 * a first carregar, because m_haMais starts false.
 */
#include "station/main_table_model.h"

#include "common/conventions.h"
#include "module/exception_handler.h"
#include "station/error_codes.h"
#include "station/station_queries.h"

#include <QCoreApplication>
#include <limits>

namespace station {

TMainTableModel::TMainTableModel(db::TQuery& consulta, QObject* parent)
    : QAbstractTableModel(parent), m_consulta(consulta) {}

const std::vector<TMainTableModel::Coluna>& TMainTableModel::colunas() {
    using F = Coluna::Formato;
    // The position in this list is the grid column number that data, headerData and
    // m_indiceDaColuna share. Values are found by field name, so the order of the statement's
    // columns does not matter. Titles are only marked for translation here. The last flag aligns
    // the header, while cells align by their format.
    static const std::vector<Coluna> lista{
        {QT_TRANSLATE_NOOP("station::TMainTableModel", "Registro"), "DATA_CRIACAO", F::DataHora, false},
        {QT_TRANSLATE_NOOP("station::TMainTableModel", "Serial"), "ID_PRE_ETIQUETA", F::Texto, false},
        {QT_TRANSLATE_NOOP("station::TMainTableModel", "Produto"), "CODIGO_PRODUTO", F::Texto, false},
        {QT_TRANSLATE_NOOP("station::TMainTableModel", "Descrição"), "DESCPRODUTO", F::Texto, false},
        {QT_TRANSLATE_NOOP("station::TMainTableModel", "Peso Bruto"), "PESO", F::Peso, true},
        {QT_TRANSLATE_NOOP("station::TMainTableModel", "Tara"), "TARA", F::Peso, true},
        {QT_TRANSLATE_NOOP("station::TMainTableModel", "Peso Liquido"), "PESO_LIQUIDO", F::Peso, true},
        {QT_TRANSLATE_NOOP("station::TMainTableModel", "Qtd"), "QTD_PECAS", F::Texto, true},
        {QT_TRANSLATE_NOOP("station::TMainTableModel", "OP"), "OP", F::Texto, true},
        {QT_TRANSLATE_NOOP("station::TMainTableModel", "Número"), "NUMERO_CAIXA", F::Texto, false},
        {QT_TRANSLATE_NOOP("station::TMainTableModel", "Mensagem"), "MENSAGEM", F::Texto, false},
        {QT_TRANSLATE_NOOP("station::TMainTableModel", "Etiqueta pendente"), "ETIQUETA_PENDENTE", F::Texto,
         false},
    };
    return lista;
}

QColor TMainTableModel::corDaMensagem(const db::Value& mensagem) {
    if (mensagem.isNull())
        return {};
    const int codigo = codigoDaMensagem(mensagem.asString());
    // Code 5 also lies inside the 1 to 9999 range tested next, so it has to be tested first.
    if (codigo == 5)
        return corCaixaUtilizada();
    if (codigo >= 1 && codigo <= 9999)
        return corErroGeral();
    // An invalid QColor stands for "no colour"; codes such as 0 or 10000 end here.
    return {};
}

void TMainTableModel::carregar(db::DateTime dia, std::int64_t linha) {
    // Until the new rows are in, the rows shown cannot be continued: the statement is changing.
    m_haMais = false;
    // A line's records and every line's are read through different indexes, hence two statements.
    const QString texto = sql::MainTable(linha == 0);
    if (m_consulta.sql() != texto)
        m_consulta.setSql(texto);
    // The day and the line stay set in the dataset after this call. fetchMore depends on that,
    // since ler sets only the key limit and the row count.
    m_consulta.paramByName(QStringLiteral("data_criacao")).setAsDateTime(dia);
    m_consulta.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(linha);
    // Read before the reset, so that a failure leaves the rows shown as they were.
    db::ResultSet pagina = ler(std::numeric_limits<std::int64_t>::max());
    beginResetModel();
    m_campos.clear();
    for (const auto& coluna : pagina.columns)
        m_campos.push_back(coluna.name.toUpper());
    // Has to follow the filling of m_campos, which indiceDoCampo searches. One entry is pushed per
    // grid column, in the order of colunas(), with -1 for a field the result lacks.
    m_indiceDaColuna.clear();
    for (const Coluna& coluna : colunas())
        m_indiceDaColuna.push_back(indiceDoCampo(QLatin1String(coluna.campo)));
    m_indiceMensagem = indiceDoCampo(QStringLiteral("MENSAGEM"));
    m_indiceEtiquetaPendente = indiceDoCampo(QStringLiteral("ETIQUETA_PENDENTE"));
    // fetchMore needs this field in the result, because the key of the last row is where the next
    // page starts.
    m_indiceChave = indiceDoCampo(QStringLiteral("ID_PRODUCAO_AUTOMATICA"));
    // acrescentar only appends, so the old rows must go first.
    m_linhas.clear();
    acrescentar(std::move(pagina));
    endResetModel();
}

// Takes the page into its own ResultSet before closing, so the rows outlive the open dataset.
// carregar passes the largest 64-bit integer to start from the highest key; fetchMore passes the
// last key shown.
db::ResultSet TMainTableModel::ler(std::int64_t abaixoDe) {
    m_consulta.close();
    m_consulta.paramByName(QStringLiteral("id_limite")).setAsInteger(abaixoDe);
    m_consulta.paramByName(QStringLiteral("linhas")).setAsInteger(kLinhasPorCarga + 1);
    m_consulta.open();
    db::ResultSet pagina = m_consulta.result();
    m_consulta.close();
    return pagina;
}

void TMainTableModel::acrescentar(db::ResultSet&& pagina) {
    // With 29 rows read, 28 are kept and more remain; with 28 or fewer, all are kept and the
    // paging ends. The dropped row is not lost: the next load starts below the last kept key and
    // reads it again.
    m_haMais = static_cast<int>(pagina.rows.size()) > kLinhasPorCarga;
    const auto fim = pagina.rows.begin() + std::min<std::ptrdiff_t>(kLinhasPorCarga, pagina.rows.size());
    m_linhas.insert(m_linhas.end(), std::make_move_iterator(pagina.rows.begin()),
                    std::make_move_iterator(fim));
}

int TMainTableModel::indiceDoCampo(const QString& campo) const {
    const auto achado = std::find(m_campos.begin(), m_campos.end(), campo.toUpper());
    return achado == m_campos.end() ? -1 : static_cast<int>(achado - m_campos.begin());
}

// Reaches only the rows loaded so far. A row out of range or an unknown field gives a default
// Value instead of failing.
db::Value TMainTableModel::valor(int linha, const QString& campo) const {
    const int indice = indiceDoCampo(campo);
    if (linha < 0 || linha >= rowCount() || indice < 0)
        return {};
    return m_linhas[linha][indice];
}

int TMainTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_linhas.size());
}

int TMainTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(colunas().size());
}

QString TMainTableModel::texto(const db::Value& valor, Coluna::Formato formato) const {
    // Nulls leave before the switch, so the date and number conversions are never asked to format
    // one.
    if (valor.isNull())
        return QString();
    switch (formato) {
    case Coluna::Formato::DataHora:
        return common::dateTimeText(valor.asDateTime().days);
    case Coluna::Formato::Peso:
        return common::formatNumber(QStringLiteral(",0.000;-,0.000"), valor.asFloat());
    case Coluna::Formato::Texto:
        break;
    }
    return valor.asString();
}

QVariant TMainTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto& linha = m_linhas[index.row()];
    const Coluna& coluna = colunas()[index.column()];
    const int indice = m_indiceDaColuna[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return indice < 0 ? QString() : texto(linha[indice], coluna.formato);
    // The pending label is tested before the message, so a pending box whose message has code 5 is
    // painted orange, not yellow.
    case Qt::BackgroundRole: {
        // A box whose label is pending stands out from every other row.
        if (m_indiceEtiquetaPendente >= 0 && !linha[m_indiceEtiquetaPendente].isNull())
            return corEtiquetaPendente();
        const QColor cor = corDaMensagem(m_indiceMensagem < 0 ? db::Value() : linha[m_indiceMensagem]);
        // The invalid colour must become an empty QVariant, which leaves the view its own
        // background; a QVariant holding an invalid colour would still count as a value.
        return cor.isValid() ? QVariant(cor) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return coluna.formato == Coluna::Formato::Peso ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                       : QVariant();
    default:
        return {};
    }
}

QVariant TMainTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const Coluna& coluna = colunas()[section];
    // Translated at each request, so a change of language needs no rebuilding of the column list.
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate("station::TMainTableModel", coluna.titulo);
    if (role == Qt::TextAlignmentRole && coluna.alinhaDireita)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool TMainTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_haMais;
}

void TMainTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    // The view asks from its events: a failure goes to the error window, and the grid stops
    // loading until the next refresh rather than asking again at every scroll.
    m_haMais = false;
    shell::guarded(this, [this] {
        // back() is valid here: m_haMais was true on entry, which means an earlier load read more
        // than 28 rows and kept 28.
        db::ResultSet pagina = ler(m_linhas.back()[m_indiceChave].asInteger());
        // The rows below may have gone since the last load. Leaving now avoids announcing a range
        // that ends before it starts, and m_haMais stays false.
        if (pagina.rows.empty())
            return;
        const int primeira = rowCount();
        // The announced range must match what acrescentar keeps, hence the same limit of 28. With
        // 28 rows held and 29 read, rows 28 to 55 are announced and the extra one is left out.
        beginInsertRows({}, primeira,
                        primeira + std::min(kLinhasPorCarga, static_cast<int>(pagina.rows.size())) - 1);
        acrescentar(std::move(pagina));
        endInsertRows();
    });
}

void TMainTableModel::retraduzir() {
    // Makes the views ask headerData again for the titles; the rows are left alone.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

} // namespace station
