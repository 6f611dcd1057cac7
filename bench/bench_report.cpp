// Costs of the paged report: paginating an error table and writing it to PDF, for a short table (one
// page) and a long one (a hundred pages or so).
#include "common/paged_report.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Builds a report of made-up error rows and times its layout and its PDF output separately. The
// report is made before each timed loop, so filling rows and painting the logo stay out of the
// figures. The benchmark argument sets the row count.
report::PagedReport errorTable(int rowCount) {
    report::Definition definition;
    definition.title = QStringLiteral("Tabela de Erros");
    QImage logo(200, 80, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    definition.logo = logo;
    definition.columns = {{QStringLiteral("Código DataMatrix"), 0.35},
                          {QStringLiteral("Descrição do Erro"), 0.65}};
    // Row 0 gives ERROR_0001 with LABEL 0; the line break makes each description take at least two
    // lines.
    for (int row = 0; row < rowCount; ++row)
        definition.rows.append(
            {QStringLiteral("ERROR_%1").arg(row + 1, 4, 10, QLatin1Char('0')),
             QStringLiteral("Pré-etiqueta não encontrada na linha de produção\nLABEL %1").arg(row)});
    definition.printedAt = QDateTime::currentDateTime();
    return report::PagedReport(std::move(definition));
}

void Paginate(benchmark::State& state) {
    const report::PagedReport report = errorTable(int(state.range(0)));
    QPrinter printer(QPrinter::HighResolution);
    // Done once before the loop, so pages are counted on the printer as the report configures it.
    report.setUpPrinter(printer);
    int pages = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pages = report.pageCount(printer));
    // Holds the count from the last pass, to read the time against.
    state.counters["pages"] = pages;
}
BENCHMARK(Paginate)->Arg(30)->Arg(3000)->Unit(benchmark::kMillisecond);

void WritePdf(benchmark::State& state) {
    const report::PagedReport report = errorTable(int(state.range(0)));
    QTemporaryDir folder;
    // Every pass writes to this one name, so files don't pile up in the folder.
    const QString fileName = folder.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        if (!report.writePdf(fileName))
            state.SkipWithError("the PDF could not be written");
    }
}
BENCHMARK(WritePdf)->Arg(30)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

#include "offscreen_benchmark_main.h"
