#pragma once
// The global search dialogs a host window uses to pick one record (or several) out of any
// statement. All four share one frame and one search; they differ in how the caller hands over the
// statement, how it is wrapped, what comes back and whether the richest member's extras (active
// filter, multiple selection, automatic OK) are on. The search text is always a bound parameter and
// the column always a quoted identifier taken from the statement's own result columns.

#include "db/query.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class QWidget;

namespace dialogs {

enum class pgStyle { pgSingle, pgWordSearch };

// What the caller of TF_PesquisaGlobal5Report fills before Open.
struct TParametrosPesquisa {
    QString Sql;
    db::Value ResultField = 1;     // column returned, from 1 (counted after SEL with multiple selection)
    db::Value DefaultField = 2;    // column preselected in the column list, from 1
    db::Value DefaultOperator = 3; // operator preselected, from 1, in the operator list order
    QString nomeCampoAtivo;        // 1/0 column of the active filter; empty: none
    pgStyle Style = pgStyle::pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

// The comparisons a search offers; the lists show them in each member's own order.
enum class Operador {
    Iniciado,
    Finalizado,
    Contendo,
    Igual,
    Menor,
    MenorIgual,
    Maior,
    MaiorIgual,
    Diferente
};
enum class Caixa { Maiusculas, Minusculas, Identico };

// The grid's rows: a copy of the query's result taken at each reopening, so the view never reads a
// closed query, plus the selection flags kept only here (never written to the database).
class TGradePesquisaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TGradePesquisaModel(db::TQuery& query, QObject* parent = nullptr);

    // Takes the query's rows again (none when it is closed); flags start from the SEL column.
    void recarregar();
    // Statement column shown as the selection check box (-1: none), and the active column with
    // whether the active filter is in use (rows not active are then drawn red).
    void configurar(int colunaSelecao, int colunaAtivo, bool filtroAtivo);
    const std::vector<db::Column>& colunas() const { return m_columns; }
    const db::Value& valor(int row, int column) const;
    bool selecionado(int row) const { return m_selected.at(static_cast<std::size_t>(row)); }
    void setSelecionado(int row, bool value);
    enum class Marcacao { Todos, Nenhum, Inverter };
    void marcar(Marcacao how);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    db::TQuery& m_query;
    std::vector<db::Column> m_columns;
    std::vector<std::vector<db::Value>> m_rows;
    std::vector<bool> m_selected;
    int m_colunaSelecao = -1;
    int m_colunaAtivo = -1;
    bool m_filtroAtivo = false;
};

// The frame and search every member shares.
class TPesquisaBase : public QDialog {
    Q_OBJECT
public:
    ~TPesquisaBase() override;

    db::TQuery Query;

    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Tabela = nullptr;
    QWidget* pnlPesquisa = nullptr;
    QComboBox* ComboBox1 = nullptr; // columns
    QComboBox* ComboBox2 = nullptr; // operators
    QLineEdit* Word_Search = nullptr;
    QPushButton* B_Localiza = nullptr;
    QRadioButton* rbMaiusculas = nullptr;
    QRadioButton* rbMinusculas = nullptr;
    QRadioButton* rbIdentico = nullptr;
    QRadioButton* rbConteudo = nullptr; // TF_PesquisaGlobal's three pattern choices
    QRadioButton* rbIniciadoPor = nullptr;
    QRadioButton* rbFinalizadoPor = nullptr;
    QWidget* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QWidget* pnlMultiplasSelecao = nullptr;
    QPushButton* btnSelecionarTodos = nullptr;
    QPushButton* btnDesmarcarTodos = nullptr;
    QPushButton* btnInverterSelecao = nullptr;
    QTableView* Grid = nullptr;
    QMenu* PopupMenu = nullptr;
    TGradePesquisaModel* Modelo = nullptr;

    // The condition text on the chosen column and the value to bind for it, for one operator.
    struct TPredicado {
        QString condicao;
        db::Value valor;
    };
    // The result's column of that name; a database error when the result has none.
    const db::Column& coluna(const QString& nome) const;
    TPredicado Predicado(Operador op, const QString& texto) const;

    void B_LocalizaClick();
    // Orders by a column of the result (title click); restores the previous order when refused.
    void OrdenaPorTitulo(const QString& coluna);

signals:
    // A search has reopened the query (before any automatic OK).
    void pesquisaConcluida();

public:
    // The highlighted row's colour (a BGR colour value as the plant's tools store them).
    static constexpr int kCorDestaque = 6956042;

protected:
    enum class Membro { Global, Global2, Global5, Global5Report };
    TPesquisaBase(Membro membro, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Rebuilds the wrapped statement, without conditions, from m_sql.
    void MontaConsultaBase();
    // Opens the query with the wait cursor and shows its rows; the first row becomes current.
    void reabrir();
    // Fills the column list from the open query and arranges the grid columns.
    void prepararColunas();
    // The statement column a listed column name stands for, quoted; throws for an unknown name.
    QString identificador(const QString& coluna) const;
    int linhaAtual() const;
    void fecharConsulta();

    Membro m_membro;
    QString m_sql;
    QString m_colunaOrdem; // TF_PesquisaGlobal5's first ordering
    QString m_colunaAtivo;
    bool m_multipla = false;
    bool m_pesquisaNoShow = false;

private:
    void montarJanela();
    void pressionarOK();
    void duploClique(const QModelIndex& index);
    void marcar(TGradePesquisaModel::Marcacao how);
    QString textoOperador(Operador op) const;
};

// The caller sets Query (with its parameter WordSearch) and the public fields, then calls Open.
class TF_PesquisaGlobal : public TPesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    int ResultField = 1;
    QString WordSearch; // the search text the dialog starts with
    // The result column of the chosen row; null on cancel.
    db::Value Open();
    // A column (from 1) of the row chosen by the last Open; null when out of range or cancelled.
    db::Value GetResults(int index) const;

private:
    std::vector<db::Value> m_linha;
};

class TF_PesquisaGlobal2 : public TPesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    db::Value Open(const QString& sql, int resultField, int defaultField, int defaultOperator,
                   pgStyle style = pgStyle::pgWordSearch);

protected:
    TF_PesquisaGlobal2(Membro membro, QWidget* parent);
    db::Value abrir(const QString& sql, int resultField, int defaultField, int defaultOperator,
                    pgStyle style);
};

class TF_PesquisaGlobal5 : public TF_PesquisaGlobal2 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    db::Value Open(const QString& sql, int resultField, int defaultField, int defaultOperator,
                   pgStyle style = pgStyle::pgWordSearch, const QString& orderField = QString());
};

class TF_PesquisaGlobal5Report : public TPesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    TParametrosPesquisa parametrosPesquisa;
    void LimpaParametros() { parametrosPesquisa = TParametrosPesquisa(); }
    // The chosen value(s) as texts, owned by the caller; none when the user cancels.
    std::unique_ptr<QStringList> Open();
};

} // namespace dialogs
