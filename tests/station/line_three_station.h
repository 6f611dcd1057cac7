#pragma once
// The station running on demo line 03, whose line equipment (simulated here, over a real loopback
// socket) connects to the station's server: a test sends readings one by one and checks each by the
// equipment's answer, the production record and the stock entry it leaves.

#include "../module/modal_answer.h"
#include "simulated_equipment.h"
#include "station/error_codes.h"
#include "station_fixture.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <functional>

inline const QString kAceita = QStringLiteral("Gerado Lote Entrada");

// A reading as the equipment writes it: product (9), pre-label (10), temperature, line type, a
// free position, pieces (2), "%", grams and "g".
inline QString leitura(const QString& produto, const QString& preEtiqueta, const QString& pecas,
                       const QString& gramas) {
    return produto.rightJustified(9, QLatin1Char('0')) + preEtiqueta.rightJustified(10, QLatin1Char('0')) +
           QStringLiteral("R10") + pecas + QLatin1Char('%') + gramas + QLatin1Char('g');
}

// What one reading left: its production record and, when accepted, its stock entry.
struct Resultado {
    QString mensagem;
    db::Value preEtiqueta, linha, ordem, loteEntrada;
    db::Value peso, tara, numeroCaixa, pesoPadraoReal, item, dataProducao;
};

// One reading of a table, after its own change to the plant.
struct Caso {
    const char* nome;
    QString preparo; // statements run before the reading, ';'-separated
    QString leitura;
    QString mensagem; // the production record's message (kAceita for a stock entry)
};

// The base of a test class: a fresh demo plant per test function (abrirPlanta() in init,
// fecharPlanta() in cleanup) and the station started on line 03.
class TesteNaLinhaTres : public QObject {
protected:
    DemoPlant m_plant;
    std::unique_ptr<StationFixture> m_estacao;
    std::unique_ptr<linesim::EquipamentoLinha> m_equipamento;
    std::unique_ptr<ModalAnswer> m_semAvisos;

    void abrirPlanta() {
        m_estacao = std::make_unique<StationFixture>(m_plant);
        m_semAvisos = std::make_unique<ModalAnswer>([](QWidget* janela) {
            auto* caixa = qobject_cast<QMessageBox*>(janela);
            QVERIFY2(false, caixa ? qPrintable(caixa->text()) : "a window nobody expected");
        });
    }
    void fecharPlanta() {
        pararEsperando();
        m_equipamento.reset();
        m_estacao.reset();
        m_semAvisos.reset();
    }

    void executar(const QString& sql) { m_estacao->host().execute(sql); }
    db::Value valor(const QString& sql) {
        const db::ResultSet linhas = m_estacao->host().execute(sql);
        return linhas.rows.empty() ? db::Value() : linhas.rows[0][0];
    }
    Resultado ultimo() {
        const db::ResultSet linhas = m_estacao->host().execute(QStringLiteral(
            "select pa.mensagem_erro, pa.id_pre_etiqueta, pa.id_linha_producao, pa.id_tabela_pcp,\n"
            "       pa.id_lote_entrada, le.peso, le.tara_total, le.numero_caixa, le.peso_padrao_real,\n"
            "       le.id_item_tabela_pcp, le.data_producao\n"
            "  from zolta_pcp.producao_automatica pa\n"
            "  left join zolta_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada\n"
            " where pa.id_producao_automatica = (select max(id_producao_automatica)\n"
            "                                      from zolta_pcp.producao_automatica)"));
        if (linhas.rows.empty())
            return {};
        const auto& l = linhas.rows[0];
        return {l[0].asString(), l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9], l[10]};
    }
    int contar(const QString& tabela) {
        return static_cast<int>(valor(QStringLiteral("select count(*) from ") + tabela).asInteger());
    }

    // Opens the station on the line-equipment line and connects the simulated equipment to it.
    void iniciarNaLinhaTres() {
        const quint16 porta = portaLivre();
        executar(QStringLiteral("update zolta_pcp.linha_producao set port_automatizacao = %1 "
                                "where id_linha_producao = 3")
                     .arg(porta));
        station::TF_ProducaoAutomatizada& janela = m_estacao->abrir(true);
        janela.DBLookupComboBox1->setCurrentIndex(janela.DBLookupComboBox1->findData(3));
        janela.btnInicio->click();
        QVERIFY(janela.emExecucao());
        m_equipamento = std::make_unique<linesim::EquipamentoLinha>();
        QVERIFY(m_equipamento->conectar(QStringLiteral("127.0.0.1"), porta));
    }
    // Sends one reading and waits for the station's answer to it.
    QString enviar(const QString& texto) {
        const qsizetype antes = m_equipamento->respostas().size();
        m_equipamento->enviar(texto.toLatin1());
        if (!QTest::qWaitFor([&] { return m_equipamento->respostas().size() > antes; }, 10000))
            return QStringLiteral("(no answer)");
        return m_equipamento->respostas().constLast();
    }
    void pararEsperando() {
        station::TF_ProducaoAutomatizada* janela = m_estacao ? m_estacao->janela.data() : nullptr;
        if (!janela)
            return;
        QPointer<station::TThreadLeitura> thread = janela->threadAtual();
        if (janela->emExecucao())
            janela->btnInicio->click();
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);
    }

    // Runs a table of readings through the station, each after its own change to the plant.
    void percorrer(const QList<Caso>& casos,
                   const std::function<void(const Caso&, const Resultado&)>& conferir = {}) {
        for (const Caso& caso : casos) {
            for (const QString& sql : caso.preparo.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                executar(sql);
            const QString resposta = enviar(caso.leitura);
            const QString esperada = caso.mensagem == kAceita ? QStringLiteral("200: Transação OK")
                                                              : QStringLiteral("400: ") + caso.mensagem;
            QVERIFY2(resposta == esperada,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(caso.nome), resposta)));
            const Resultado resultado = ultimo();
            QVERIFY2(resultado.mensagem == caso.mensagem, caso.nome);
            QVERIFY2((caso.mensagem == kAceita) == !resultado.loteEntrada.isNull(), caso.nome);
            if (conferir)
                conferir(caso, resultado);
        }
    }
};
