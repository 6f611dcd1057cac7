#include "station/station_window.h"

#include "module/window_keys.h"

#include <QEvent>

namespace station {

TF_ProducaoAutomatizada::TF_ProducaoAutomatizada(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("F_ProducaoAutomatizada"));
    setFont(QFont(QStringLiteral("Tahoma")));
    resize(1024, 700);
    retranslateUi();
}

void TF_ProducaoAutomatizada::retranslateUi() {
    setWindowTitle(tr("Produção Automática - Asuan"));
}

void TF_ProducaoAutomatizada::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TF_ProducaoAutomatizada::keyPressEvent(QKeyEvent* event) {
    // A stray Escape must not close a station that runs a line.
    if (!shell::consumeEscape(event))
        QDialog::keyPressEvent(event);
}

} // namespace station
