#pragma once
// A failure of a label's layout or of its way to the printer. It carries the message the operator
// reads; the generator shows it and counts the label as not printed.

#include <QString>
#include <stdexcept>

namespace labels {

class ErroEtiqueta : public std::runtime_error {
public:
    explicit ErroEtiqueta(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace labels
