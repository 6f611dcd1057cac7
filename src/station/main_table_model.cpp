#include "station/main_table_model.h"

#include "common/conventions.h"
#include "station/error_codes.h"

#include <QCoreApplication>

namespace station {

TMainTableModel::TMainTableModel(QObject* parent) : QAbstractTableModel(parent) {}

const std::vector<TMainTableModel::Coluna>& TMainTableModel::colunas() {
    using F = Coluna::Formato;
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
    };
    return lista;
}

QColor TMainTableModel::corDaMensagem(const db::Value& mensagem) {
    if (mensagem.isNull())
        return {};
    const int codigo = codigoDaMensagem(mensagem.asString());
    if (codigo == 5)
        return corCaixaUtilizada();
    if (codigo >= 1 && codigo <= 9999)
        return corErroGeral();
    return {};
}

void TMainTableModel::carregar(const db::TQuery& query) {
    beginResetModel();
    m_campos.clear();
    for (const auto& coluna : query.columns())
        m_campos.push_back(coluna.name.toUpper());
    m_linhas.assign(query.result().rows.begin(), query.result().rows.end());
    m_indiceDaColuna.clear();
    for (const Coluna& coluna : colunas()) {
        const auto achada = std::find(m_campos.begin(), m_campos.end(), QLatin1String(coluna.campo));
        m_indiceDaColuna.push_back(achada == m_campos.end() ? -1
                                                            : static_cast<int>(achada - m_campos.begin()));
    }
    m_indiceMensagem = m_indiceDaColuna.back();
    m_visiveis = std::min(kLinhasPorCarga, static_cast<int>(m_linhas.size()));
    endResetModel();
}

void TMainTableModel::limpar() {
    beginResetModel();
    m_linhas.clear();
    m_visiveis = 0;
    endResetModel();
}

db::Value TMainTableModel::valor(int linha, const QString& campo) const {
    const auto achada = std::find(m_campos.begin(), m_campos.end(), campo.toUpper());
    if (linha < 0 || linha >= totalDeLinhas() || achada == m_campos.end())
        return {};
    return m_linhas[linha][achada - m_campos.begin()];
}

int TMainTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_visiveis;
}

int TMainTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(colunas().size());
}

QString TMainTableModel::texto(const db::Value& valor, Coluna::Formato formato) const {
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
    if (!index.isValid() || index.row() >= m_visiveis)
        return {};
    const auto& linha = m_linhas[index.row()];
    const Coluna& coluna = colunas()[index.column()];
    const int indice = m_indiceDaColuna[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return indice < 0 ? QString() : texto(linha[indice], coluna.formato);
    case Qt::BackgroundRole: {
        const QColor cor = corDaMensagem(m_indiceMensagem < 0 ? db::Value() : linha[m_indiceMensagem]);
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
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate("station::TMainTableModel", coluna.titulo);
    if (role == Qt::TextAlignmentRole && coluna.alinhaDireita)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool TMainTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_visiveis < totalDeLinhas();
}

void TMainTableModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid())
        return;
    const int seguintes = std::min(kLinhasPorCarga, totalDeLinhas() - m_visiveis);
    if (seguintes <= 0)
        return;
    beginInsertRows({}, m_visiveis, m_visiveis + seguintes - 1);
    m_visiveis += seguintes;
    endInsertRows();
}

void TMainTableModel::retraduzir() {
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

} // namespace station
