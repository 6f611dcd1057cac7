#pragma once
// The automated production station window: the window an operator leaves open beside a boxing line.

#include <QDialog>

namespace station {

class TF_ProducaoAutomatizada : public QDialog {
    Q_OBJECT
public:
    explicit TF_ProducaoAutomatizada(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void retranslateUi();
};

} // namespace station
