#pragma once
// The programs a test runs side by side (stations, simulators), each with everything it wrote so far:
// the output is read while the test waits, so that no program ever blocks on a full pipe.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

struct ProgramaDoTeste {
    QString nome;
    std::unique_ptr<QProcess> processo;
    QString saida;
};
using GrupoDeProgramas = std::vector<ProgramaDoTeste>;

// A program of the test: offscreen, its error output with its output.
inline void prepararProcesso(QProcess& processo) {
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    processo.setProcessEnvironment(ambiente);
    processo.setProcessChannelMode(QProcess::MergedChannels);
}

// Starts a program of the group; the group must outlive it.
inline void iniciarPrograma(GrupoDeProgramas& grupo, const QString& nome, const QString& arquivo,
                            const QStringList& argumentos) {
    grupo.push_back({nome, std::make_unique<QProcess>(), QString()});
    QProcess& processo = *grupo.back().processo;
    prepararProcesso(processo);
    const std::size_t indice = grupo.size() - 1;
    QObject::connect(&processo, &QProcess::readyRead, &processo, [&grupo, indice] {
        grupo[indice].saida += QString::fromUtf8(grupo[indice].processo->readAll());
    });
    processo.start(arquivo, argumentos);
}

inline bool algumRodando(const GrupoDeProgramas& grupo) {
    return std::any_of(grupo.begin(), grupo.end(),
                       [](const ProgramaDoTeste& p) { return p.processo->state() != QProcess::NotRunning; });
}

// Whether every program of the group ended within the time.
inline bool aguardarProgramas(const GrupoDeProgramas& grupo, int milissegundos) {
    const QDeadlineTimer prazo(milissegundos);
    while (algumRodando(grupo) && !prazo.hasExpired())
        QTest::qWait(100);
    return !algumRodando(grupo);
}

// Writes each program's output to <pasta>/<nome>.log.
inline void gravarSaidas(const QDir& pasta, std::initializer_list<const GrupoDeProgramas*> grupos) {
    for (const GrupoDeProgramas* grupo : grupos)
        for (const ProgramaDoTeste& p : *grupo) {
            QFile arquivo(pasta.filePath(p.nome + QStringLiteral(".log")));
            if (arquivo.open(QIODevice::WriteOnly))
                arquivo.write(p.saida.toUtf8());
        }
}
