#pragma once
// A single-line edit for numbers. While it has the focus it shows the plain number and filters what
// is typed; without the focus it draws the number itself with a fixed number of decimals and,
// optionally, thousands separators. The separators are the workstation's (common::formatSettings()).

#include <QLineEdit>

namespace dialogs {

class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ Value WRITE setValue)

public:
    explicit TNumEdit(QWidget* parent = nullptr);

    // The digits of the text, with the first decimal separator; anything else is skipped. Negative
    // when the text begins with "-".
    double Value() const;
    void setValue(double value);

    int Decimals() const { return m_decimals; }
    void setDecimals(int decimals);

    // Both bounds 0: no range check on leaving.
    double MaxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }
    double MinValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }

    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    // The text drawn while the control has no focus.
    QString unfocusedText() const;

signals:
    // Leaving with a value outside [MinValue, MaxValue]; the control keeps the focus. Without a
    // receiver the control beeps instead.
    void OnOutOfRange();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The value in fixed notation with Decimals decimals, with or without thousands separators.
    QString formatted(double value, bool withSeparators) const;
    bool outOfRange() const;
    // The filter for one typed character; true when the control dealt with it (typed or refused).
    bool typeCharacter(QChar typed);
    void refuse();

    int m_decimals = 2;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_showSeparator = true;
    bool m_selectAllOnPress = false;
    bool m_temFoco = false;
};

} // namespace dialogs
