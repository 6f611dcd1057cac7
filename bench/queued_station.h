#pragma once
// The station of a box-cycle benchmark: the real station window and reading thread on one line of
// the plant, with readings handed over from a queue instead of the line equipment (no equipment wait
// is in the figures), the benchmark's boxes and their expected answers, and the percentiles of the
// cycle times.
#include "db/database.h"
#include "module/database_services.h"
#include "module/module_library.h"
#include "station/error_codes.h"
#include "station/reading_thread.h"
#include "station/station_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <time.h>
#include <vector>

namespace bench {

using Relogio = std::chrono::steady_clock;

// Pre-labels: the benchmark's boxes of line 3 from here on; a number never printed for unknown ones.
inline constexpr qint64 kPrimeiraPreEtiqueta = 500001;
inline constexpr qint64 kPreEtiquetaDesconhecida = 9000001;

inline const QString kAceita = QStringLiteral("200: Transação OK");

// The line as the acquisition and the benchmark share it: readings waiting to be handed over and,
// for each box handled, its cycle time and the answer it got.
struct LinhaNaFila {
    std::mutex mutex;
    std::condition_variable mudou;
    std::deque<QString> leituras;
    std::optional<Relogio::time_point> entregue; // the reading being handled, since then
    double cpuEntregue = 0;                      // the reading thread's processor time then
    std::vector<double> ciclosMs, cpuMs;
    std::vector<QString> respostas;
};

// Processor time of the calling thread.
inline double cpuDaThread() {
    timespec agora{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &agora);
    return static_cast<double>(agora.tv_sec) * 1e3 + static_cast<double>(agora.tv_nsec) / 1e6;
}

// Hands the queued readings to the reading thread; the thread asks for the next reading once the
// cycle of the previous one is over, which ends that box's time.
class TAquisicaoDaFila : public station::TAquisicao {
public:
    TAquisicaoDaFila(station::TThreadLeitura& thread, std::shared_ptr<LinhaNaFila> linha)
        : m_thread(thread), m_linha(std::move(linha)) {}
    bool configurar() override { return true; }
    QString obterLeitura() override {
        const Relogio::time_point fim = Relogio::now();
        std::unique_lock lock(m_linha->mutex);
        if (m_linha->entregue) {
            m_linha->ciclosMs.push_back(
                std::chrono::duration<double, std::milli>(fim - *m_linha->entregue).count());
            m_linha->entregue.reset();
            m_linha->cpuMs.push_back(cpuDaThread() - m_linha->cpuEntregue);
            m_linha->mudou.notify_all();
        }
        while (m_linha->leituras.empty()) {
            if (m_thread.terminacaoSolicitada())
                return QString();
            m_linha->mudou.wait_for(lock, std::chrono::milliseconds(station::TThreadLeitura::kPassoEsperaMs));
        }
        QString leitura = m_linha->leituras.front();
        m_linha->leituras.pop_front();
        m_linha->cpuEntregue = cpuDaThread();
        m_linha->entregue = Relogio::now();
        return leitura;
    }
    // The answer is kept, not written anywhere: the equipment's side of it is no part of the cycle.
    bool responder(const QString& resposta) override {
        std::lock_guard lock(m_linha->mutex);
        m_linha->respostas.push_back(resposta);
        return true;
    }
    void desconectarThread() override {}
    void desconectarPerifericos() override {}

private:
    station::TThreadLeitura& m_thread;
    std::shared_ptr<LinhaNaFila> m_linha;
};

// The station window on the plant, running the given line with the queued readings, as the given
// workstation.
class Estacao {
public:
    Estacao(db::TDatabase& host, const std::shared_ptr<LinhaNaFila>& linha, int numeroDaLinha,
            const QByteArray& estacao = QByteArrayLiteral("BENCH"))
        : m_linha(linha) {
        qputenv("ClientName", estacao);
        shell::CarregarModulo();
        shell::Data_Base().attachHandle(host.hostConnection());
        m_janela = std::make_unique<station::TF_ProducaoAutomatizada>();
        m_janela->setFabricaAquisicao([linha](station::TThreadLeitura& thread) {
            return std::make_unique<TAquisicaoDaFila>(thread, linha);
        });
        m_janela->show();
        m_janela->DBLookupComboBox1->setCurrentIndex(m_janela->DBLookupComboBox1->findData(numeroDaLinha));
        m_janela->btnInicio->click();
    }
    ~Estacao() {
        const QPointer<station::TThreadLeitura> thread = m_janela->threadAtual();
        if (m_janela->emExecucao())
            m_janela->btnInicio->click();
        QElapsedTimer espera;
        espera.start();
        while (!thread.isNull() && espera.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_janela.reset();
        shell::Data_Base().close();
        shell::LiberarModulo();
    }
    bool emExecucao() const { return m_janela->emExecucao(); }
    station::TF_ProducaoAutomatizada* janela() { return m_janela.get(); }
    // The end of what the window shows of its work, for a failure's message.
    QString monitor() const {
        return m_janela->mmMonitorar->toPlainText().right(3000) + QLatin1Char('\n') +
               m_janela->lblErrosGerais->text();
    }

    // Hands one reading over and waits for the end of its cycle; then lets the window run what the
    // box queued to it (status, the refresh of the day's grid) before the next box comes. False
    // when the station stopped or the box did not end within a minute.
    bool passar(const QString& leitura) {
        std::unique_lock lock(m_linha->mutex);
        const std::size_t antes = m_linha->ciclosMs.size();
        m_linha->leituras.push_back(leitura);
        m_linha->mudou.notify_all();
        const Relogio::time_point limite = Relogio::now() + std::chrono::minutes(1);
        while (m_linha->ciclosMs.size() == antes) {
            const QPointer<station::TThreadLeitura> thread = m_janela->threadAtual();
            if (thread.isNull() || thread->isFinished() || Relogio::now() > limite)
                return false;
            m_linha->mudou.wait_for(lock, std::chrono::milliseconds(50));
        }
        lock.unlock();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return true;
    }

private:
    std::shared_ptr<LinhaNaFila> m_linha;
    std::unique_ptr<station::TF_ProducaoAutomatizada> m_janela;
};

enum class Tipo { Aceita, Desconhecida, Pesada };

struct Caixa {
    QString leitura;
    QString resposta; // the answer the line equipment must get
};

// The benchmark's n-th box (its own pre-label, primeira + n, never used before), of the given kind:
// accepted with 15.8 to 30.8 kg gross (0.8 kg of box), or with a pre-label nobody printed, or
// 31.5 kg. Each line has its own pre-labels, and its own unknown ones.
inline Caixa caixa(int n, Tipo tipo, qint64 primeira = kPrimeiraPreEtiqueta) {
    const qint64 preEtiqueta = tipo == Tipo::Desconhecida
                                   ? kPreEtiquetaDesconhecida + (primeira - kPrimeiraPreEtiqueta) + n
                                   : primeira + n;
    const int gramas = tipo == Tipo::Pesada ? 31500 : 15800 + n * 7919 % 15001;
    const QString leitura = QStringLiteral("1005").rightJustified(9, QLatin1Char('0')) +
                            QString::number(preEtiqueta).rightJustified(10, QLatin1Char('0')) +
                            QStringLiteral("R10") +
                            QString::number(1 + n % 30).rightJustified(2, QLatin1Char('0')) +
                            QLatin1Char('%') + QString::number(gramas) + QLatin1Char('g');
    switch (tipo) {
    case Tipo::Desconhecida:
        return {leitura, QStringLiteral("400: ") + station::ERROR_0004};
    case Tipo::Pesada:
        return {leitura, QStringLiteral("400: ") + station::ERROR_0009};
    case Tipo::Aceita:
        break;
    }
    return {leitura, kAceita};
}

inline Tipo tipoDaVez(int n) {
    return n % 20 == 7 ? Tipo::Desconhecida : n % 20 == 13 ? Tipo::Pesada : Tipo::Aceita;
}

// The value below which a fraction p of the values are.
inline double percentil(std::vector<double> valores, double p) {
    std::sort(valores.begin(), valores.end());
    const auto posicao = static_cast<std::size_t>(std::ceil(p * static_cast<double>(valores.size())));
    return valores.at(std::max<std::size_t>(posicao, 1) - 1);
}

} // namespace bench
