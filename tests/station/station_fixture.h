#pragma once
// A station window on a fresh demo plant, and line equipment played by the test: each reading (or
// acquisition error, or failure) the test queues is handed to the reading thread in turn.

#include "../module/free_port.h"
#include "../module/demo_plant.h"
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
    explicit StationFixture(DemoPlant& plant) {
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        m_host->open(plant.freshCopy());
        shell::Data_Base().attachHandle(m_host->hostConnection());
        // Each test writes its own day.
        m_host->execute(QStringLiteral("delete from zolta_pcp.producao_automatica"));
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
    db::TDatabase& host() { return *m_host; }

    std::shared_ptr<EquipamentoDeTeste> equipamento;
    QPointer<station::TF_ProducaoAutomatizada> janela;

private:
    std::unique_ptr<db::TDatabase> m_host;
};
