#pragma once
// A station window on a fresh demo plant, and line equipment played by the test: each reading (or
// acquisition error, or failure) the test queues is handed to the reading thread in turn.

#include "../module/demo_plant.h"
#include "../module/free_port.h"
#include "db/errors.h"
#include "module/database_services.h"
#include "module/module_library.h"
#include "station/reading_thread.h"
#include "station/station_window.h"

#include <QPointer>
#include <atomic>
#include <deque>
#include <mutex>

struct TurnoDeTeste {
    QString leitura = QString();
    QString erro = QString();        // set as the acquisition's vERRO
    bool falhar = false;             // raise a database error with `erro` as its message
    QString numeroCaixa = QString(); // the pre-label part the acquisition found, when any
};

struct EquipamentoDeTeste {
    std::mutex mutex;
    std::deque<TurnoDeTeste> turnos;
    bool configurarAceita = true;
    std::atomic<int> configuracoes{0};
    std::atomic<int> desconexoesDaThread{0};
    std::atomic<int> fechamentos{0};
    std::atomic<int> leiturasEntregues{0};
    std::atomic<int> destruidasNaThreadDaJanela{0};
    std::atomic<int> destruidasEmOutraThread{0};

    void enfileirar(const TurnoDeTeste& turno) {
        std::lock_guard lock(mutex);
        turnos.push_back(turno);
    }
};

class TAquisicaoDeTeste : public station::TAquisicao {
public:
    TAquisicaoDeTeste(station::TThreadLeitura& thread, std::shared_ptr<EquipamentoDeTeste> equipamento)
        : m_thread(thread), m_equipamento(std::move(equipamento)) {}
    ~TAquisicaoDeTeste() override {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++m_equipamento->destruidasNaThreadDaJanela;
        else
            ++m_equipamento->destruidasEmOutraThread;
    }
    bool configurar() override {
        ++m_equipamento->configuracoes;
        return m_equipamento->configurarAceita;
    }
    QString obterLeitura() override {
        for (;;) {
            {
                std::lock_guard lock(m_equipamento->mutex);
                if (!m_equipamento->turnos.empty()) {
                    const TurnoDeTeste turno = m_equipamento->turnos.front();
                    m_equipamento->turnos.pop_front();
                    ++m_equipamento->leiturasEntregues;
                    if (turno.falhar)
                        throw db::DatabaseError(turno.erro);
                    m_thread.vERRO = turno.erro;
                    m_thread.FNumeroCaixa = turno.numeroCaixa;
                    return turno.leitura;
                }
            }
            if (!m_thread.aguardarPasso())
                return QString();
        }
    }
    void desconectarThread() override { ++m_equipamento->desconexoesDaThread; }
    void desconectarPerifericos() override { ++m_equipamento->fechamentos; }

private:
    station::TThreadLeitura& m_thread;
    std::shared_ptr<EquipamentoDeTeste> m_equipamento;
};

// The demo plant attached as the module's connection, and a station window shown on it.
class StationFixture {
public:
    explicit StationFixture(DemoPlant& plant) : m_server(plant.server()), m_planta(plant.freshCopy()) {
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        m_host->open(m_planta);
        shell::Data_Base().attachHandle(m_host->hostConnection());
        // Each test writes its own day.
        host().execute(QStringLiteral("delete from zolta_pcp.producao_automatica"));
        equipamento = std::make_shared<EquipamentoDeTeste>();
    }
    ~StationFixture() {
        delete janela.data();
        shell::Data_Base().close();
    }
    // Shows a new window whose threads drive the test's equipment, or (equipamentoReal) the
    // equipment of their line's supplier mode.
    station::TF_ProducaoAutomatizada& abrir(bool equipamentoReal = false) {
        janela = new station::TF_ProducaoAutomatizada;
        if (!equipamentoReal) {
            auto compartilhado = equipamento;
            janela->setFabricaAquisicao([compartilhado](station::TThreadLeitura& thread) {
                return std::make_unique<TAquisicaoDeTeste>(thread, compartilhado);
            });
        }
        janela->show();
        return *janela;
    }
    // The session the host handed over, as the station's threads use it: the test's statements see
    // what the station sees (its clock, its role) and take their turn with the station's under the
    // module's connection lock. A server session is one conversation at a time: a statement of the
    // test sent while a reading thread waits for its own answer would garble both.
    db::TDatabase& host() { return shell::Data_Base(); }
    // The host program's own connection object, on the same session as the module's: a host goes on
    // using it while the station runs (its status page reads the plant every few seconds).
    db::TDatabase& conexaoDoHost() { return *m_host; }
    // Where the plant is: a file path, or a server URL.
    const QString& planta() const { return m_planta; }
    // For what only the plant's owner may do to its structure (drop or rename a table, add a
    // trigger): on the file the host's connection itself; on the server a session of its own as the
    // cluster's login, since the module's session works under the station's role.
    db::TDatabase& dono() {
        if (!m_server)
            return host();
        if (!m_dono) {
            m_dono = std::make_unique<db::TDatabase>(QStringLiteral("Dono"));
            m_dono->open(m_planta);
        }
        return *m_dono;
    }
    // Makes every insert into `tabela` (those that meet `condicao`, when given) fail with "disco
    // cheio", as a database that refuses a write for itself.
    void falharAoInserir(const QString& tabela, const QString& condicao = QString()) {
        const QString nome = QStringLiteral("falha_") + tabela.section(QLatin1Char('.'), -1);
        if (!m_server) {
            host().execute(
                QStringLiteral("create trigger zolta_pcp.%1 before insert on %2 %3 "
                               "begin select raise(abort, 'disco cheio'); end")
                    .arg(nome, tabela, condicao.isEmpty() ? QString() : QStringLiteral("when ") + condicao));
            return;
        }
        dono().execute(QStringLiteral("create function zolta_pcp.%1() returns trigger language plpgsql as "
                                      "$$ begin raise exception 'disco cheio'; end $$")
                           .arg(nome));
        dono().execute(QStringLiteral("create trigger %1 before insert on %2 for each row %3 "
                                      "execute function zolta_pcp.%1()")
                           .arg(nome, tabela,
                                condicao.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(condicao)));
    }

    std::shared_ptr<EquipamentoDeTeste> equipamento;
    QPointer<station::TF_ProducaoAutomatizada> janela;

private:
    bool m_server;
    QString m_planta;
    std::unique_ptr<db::TDatabase> m_host;
    std::unique_ptr<db::TDatabase> m_dono;
};
