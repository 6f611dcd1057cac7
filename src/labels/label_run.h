#pragma once
// One label run: the generator's own copy of the request, the flags its steps share, and the steps
// themselves (box numbering and recording, layouts and printing). The generator thread drives the
// steps in their order; the window updates and the message display are hooks it runs on the main
// thread, so the steps can also be driven directly (tests, tools) with hooks of their own.

#include "labels/label_record.h"

#include <QString>
#include <cstdint>
#include <exception>

namespace db {
class TDatabase;
class TQuery;
} // namespace db

namespace labels {

class TParametrosEtiquetaList;

class TExecucaoEtiqueta {
public:
    // Copies the request. An internal-label request produces one label and offers the asked-for
    // count to the layout; any other request carries no extra layout parameters.
    TExecucaoEtiqueta(const TEtiqueta& etq, bool etqInterna);
    virtual ~TExecucaoEtiqueta();
    TExecucaoEtiqueta(const TExecucaoEtiqueta&) = delete;
    TExecucaoEtiqueta& operator=(const TExecucaoEtiqueta&) = delete;

    bool validouEtq = true;        // the current label passed every check so far
    bool etiquetaImpressa = false; // result of the last layout attempted
    bool Impressaodll = false;     // the legacy label being built is sent directly, not by file
    QString mensagemSincronizada;
    std::int32_t tamanhoFonteMsg = 0;
    bool disparaSomErro = false;
    std::int32_t quantidadeEtiquetasInternas = 0;
    TEtiqueta etiqueta;
    QString dataBaseNameThread; // "data_base" when the request names none

    // The connection the run works on (the one named by dataBaseNameThread).
    db::TDatabase& banco() const;

    // Shows mensagemSincronizada with tamanhoFonteMsg and the error sound when disparaSomErro.
    // The generator shows it on the main thread and waits until the operator closed it.
    virtual void MostraMensagem() = 0;
    // Every problem a step reports: the text, its font size, the error sound.
    void mostraProblema(const QString& texto, std::int32_t tamanhoFonte);

    // --- Validation (label_validation.cpp) ---
    // Checks the request against the plant's rules before the box is recorded: each failed check is
    // shown and leaves validouEtq false; none raises. A generic order item the box takes past its
    // planned quantity is closed. Throws only when the server clock or a traced origin cannot be
    // read.
    void ValidaEtiqueta();

    // --- Box numbering and recording, and their undo (box_persistence.cpp) ---
    // A new box number for the request's line, or empty when building it failed; refreshes
    // codigoFabricaCodBar.
    QString GeraNumeroCaixa();
    // Records the box (only when validouEtq) and sets idLoteEntradaGerado; throws when that fails,
    // after undoing what the failure left.
    void GravaLoteEntrada();
    // Records the slaughter lots of the box (only when validouEtq); throws on failure.
    void GravaLoteAbate();
    // Puts the box in a shelf slot; false (box undone) when that failed.
    bool EnderecaPrateleira();
    // Second copy: marks the box and logs the copy; clears the mark again when printing failed.
    void MarcaSegundaVia();
    void DesmarcaSegundaVia();
    // Marks the slaughter record of the request's badge after printing.
    void MarcaRegistroAbate();
    // Undoes the box with a reason ("01-" ... "06-"); at most once per label.
    void CancelaCaixa(const QString& motivo);

    // --- Layouts and printing (label_layouts.cpp, zpl_parameters.cpp, printer_output.cpp) ---
    // Produces one label from the primary or the secondary layout; true when it was handed to the
    // printer or there was nothing to print. Sets etiquetaImpressa. Throws (ending the run) when the
    // layout does not exist.
    bool ImprimeEtiqueta(bool secundaria);

    // --- Layouts and printing: the parts the steps above are built from ---
    // The parameters a ZPL layout's data statement is bound with: one record for every name the
    // statement uses among those a label offers (letter case ignored), in their fixed order, then
    // the request's extra parameters (internal-label runs).
    TParametrosEtiquetaList ParametrosDoLayout(const QString& sqlLayout) const;
    // A label file to a port: its lines joined, then CR LF, in the workstation's ANSI code page.
    // 0 when printed, 1 when not; each problem is shown, and disparaSomErro is left set when any was.
    int ImprimeArquivoPorta(const QString& arquivo, const QString& porta);
    // A label file queued byte for byte as a raw job on the printer (the current printer when
    // empty). 0 when queued, else the spooler's error code; each problem is shown.
    int ImprimeArquivoSpool(const QString& arquivo, const QString& impressora);

protected:
    bool m_caixaCancelada = false; // CancelaCaixa already ran for the current label

    // --- Layouts of records and fields (label_layouts.cpp) ---
private:
    // Prints the loaded layout (its row in `layout`) through a label file, or straight to the port
    // when a field holds Unicode text; undoes the box when the label fails.
    bool ImprimeEtiquetaLegado(const db::TQuery& layout, double idLayout);

    // --- Box persistence: the parts of recording a box, and what its undo must know ---
private:
    void gravaCaixa();
    void reprocessaLoteAnterior();
    void vinculaEtiquetasInternas();
    void gravaProducaoAutomatica();
    void excluiCaixa(const db::Value& idLoteEntrada, const QString& motivo);
    // A failure while recording the box or its slaughter lots: shown at once, then the box is
    // undone with the reason code.
    void desfazGravacao(const QString& codigo, const std::exception& erro);
    // The box of the current label reprocesses an earlier box that GravaLoteEntrada has not marked
    // (yet): the undo leaves that box and its ledger alone.
    bool m_anteriorPendente = false;
};

} // namespace labels
