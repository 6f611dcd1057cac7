#pragma once
// The station grid's rows: the production records of a day, newest first, read from MainTable 28
// rows at a time as the view asks for them, each row painted by the error code in its message. Only
// the rows loaded are kept, so a refresh costs the same on a quiet day and on a busy one.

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
    // A stocked box whose label is pending (not seen printed).
    static QColor corEtiquetaPendente() { return QColor(255, 178, 102); }
    // The row colour of a message: code 5 pale yellow, codes 1-4 and 6-9999 salmon, else none.
    static QColor corDaMensagem(const db::Value& mensagem);

    // Rows are read through `consulta`, the window's dataset, at every refresh and load.
    explicit TMainTableModel(db::TQuery& consulta, QObject* parent = nullptr);

    // Shows the newest rows of the day (a whole day count) and line (0: every line) again.
    void carregar(db::DateTime dia, std::int64_t linha);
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
    // The rows of the statement set below the key `abaixoDe`: one more than a load, to know whether
    // others remain.
    db::ResultSet ler(std::int64_t abaixoDe);
    // Keeps a load's rows of what `ler` read.
    void acrescentar(db::ResultSet&& pagina);
    int indiceDoCampo(const QString& campo) const; // any case; -1: absent

    db::TQuery& m_consulta;
    std::vector<QString> m_campos; // upper-case names of the result's columns
    std::vector<std::vector<db::Value>> m_linhas;
    std::vector<int> m_indiceDaColuna; // grid column -> result column (-1: absent)
    int m_indiceChave = -1;
    int m_indiceMensagem = -1;
    int m_indiceEtiquetaPendente = -1;
    bool m_haMais = false;
};

} // namespace station
