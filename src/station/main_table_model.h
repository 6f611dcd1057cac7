#pragma once
// The station grid's rows: a copy of MainTable's result, handed to the view 28 rows at a time, each
// row painted by the error code in its message.

#include "db/query.h"

#include <QAbstractTableModel>
#include <QColor>

namespace station {

class TMainTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kLinhasPorCarga = 28;
    // Colours of the legend: general errors, and a box already used.
    static QColor corErroGeral() { return QColor(255, 117, 117); }
    static QColor corCaixaUtilizada() { return QColor(255, 255, 128); }
    // The row colour of a message: code 5 pale yellow, codes 1-4 and 6-9999 salmon, else none.
    static QColor corDaMensagem(const db::Value& mensagem);

    explicit TMainTableModel(QObject* parent = nullptr);

    // Takes the query's rows (the query may be closed afterwards).
    void carregar(const db::TQuery& query);
    void limpar();
    int linhasCarregadas() const { return m_visiveis; }
    int totalDeLinhas() const { return static_cast<int>(m_linhas.size()); }
    db::Value valor(int linha, const QString& campo) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void retraduzir();

private:
    struct Coluna {
        const char* titulo;
        const char* campo;
        enum class Formato { Texto, DataHora, Peso } formato;
        bool alinhaDireita;
    };
    static const std::vector<Coluna>& colunas();
    QString texto(const db::Value& valor, Coluna::Formato formato) const;

    std::vector<QString> m_campos; // upper-case names of the result's columns
    std::vector<std::vector<db::Value>> m_linhas;
    std::vector<int> m_indiceDaColuna; // grid column -> result column (-1: absent)
    int m_indiceMensagem = -1;
    int m_visiveis = 0;
};

} // namespace station
