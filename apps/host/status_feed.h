#pragma once
// What the host tells the status page about the station it runs: the line and its supplier mode,
// each box the line's reading thread finishes (through its signal, found by name: the host does not
// link the module), whether the line is alive, the last warning, and every five seconds the
// database's round trip and the labels left pending. Runs on the user-interface thread.

#include "status_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QThread;

namespace db {
class TDatabase;
}

namespace host {

class StatusFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int kLookMs = 1000;
    static constexpr int kProbeMs = 5000;
    // A reading thread silent for longer is no longer counted as the line's equipment being up.
    static constexpr qint64 kSilentMs = 5000;

    StatusFeed(station_status::StatusModel& model, db::TDatabase& database, QString workstation);
    ~StatusFeed() override;
    void start();

public slots:
    void caixaConcluida(const QString& numeroCaixa, double pesoKg, const QString& mensagem, double duracaoMs);

private:
    void look();
    void probeDatabase();

    station_status::StatusModel& m_model;
    db::TDatabase& m_database;
    QString m_workstation;
    QString m_lineId;
    QPointer<QThread> m_thread;
    QTimer m_look;
    QTimer m_probe;
};

} // namespace host
