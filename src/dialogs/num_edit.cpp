#include "dialogs/num_edit.h"

#include "common/conventions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QPainter>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>
#include <utility>

namespace dialogs {

namespace {

// Decimals beyond what a double holds would only show noise.
constexpr int kMostDecimals = 15;

QChar decimalSeparator() {
    return common::formatSettings().decimalSeparator;
}

bool isControlCharacter(QChar typed, char letter) {
    return typed.unicode() == ushort(letter - 'A' + 1); // Ctrl+letter
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

double TNumEdit::Value() const {
    const QChar separator = decimalSeparator();
    QString digits = QStringLiteral("0");
    bool separatorSeen = false;
    for (const QChar character : text()) {
        if (character.isDigit()) {
            digits.append(QChar(u'0' + character.digitValue()));
        } else if (character == separator && !separatorSeen) {
            digits.append(QLatin1Char('.'));
            separatorSeen = true;
        }
    }
    double magnitude = QLocale::c().toDouble(digits);
    if (!std::isfinite(magnitude))
        magnitude = 0; // more digits than a number holds
    // "-0,00" reads as plain 0: a negative zero would come back as "-0,00" when written.
    return magnitude != 0 && text().startsWith(QLatin1Char('-')) ? -magnitude : magnitude;
}

void TNumEdit::setValue(double value) {
    setText(formatted(value, false));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals) {
    const double value = Value();
    m_decimals = std::clamp(decimals, 0, kMostDecimals);
    setValue(value);
}

void TNumEdit::setShowSeparator(bool show) {
    m_showSeparator = show;
    update();
}

QString TNumEdit::formatted(double value, bool withSeparators) const {
    QString pattern = withSeparators ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (m_decimals > 0)
        pattern += QLatin1Char('.') + QString(m_decimals, QLatin1Char('0'));
    return common::formatNumber(pattern, value);
}

QString TNumEdit::unfocusedText() const {
    return formatted(Value(), m_showSeparator);
}

bool TNumEdit::outOfRange() const {
    if (m_minValue == 0 && m_maxValue == 0)
        return false;
    const double value = Value();
    return value < m_minValue || value > m_maxValue;
}

void TNumEdit::refuse() {
    QApplication::beep();
}

bool TNumEdit::event(QEvent* event) {
    // The edit would claim Ctrl+Z, Ctrl+A and the like before the window's shortcuts see them; only
    // copy, cut and paste keep their edit meaning here, so the window's own shortcuts win.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & Qt::ControlModifier) && !key->matches(QKeySequence::Copy) &&
            !key->matches(QKeySequence::Cut) && !key->matches(QKeySequence::Paste)) {
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    m_temFoco = true;
    setText(formatted(Value(), false));
    selectAll();
    // The click that brought the focus would place the caret; it selects all instead.
    m_selectAllOnPress = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (m_selectAllOnPress)
        selectAll();
    m_selectAllOnPress = false;
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    m_selectAllOnPress = false;
    // Only a control that had the focus can leave it: taking the focus back sends the control that
    // was about to get it a focus-out of its own, which must not start a range check there (two
    // controls out of range would take the focus from each other without end).
    if (!std::exchange(m_temFoco, false))
        return;
    // The window losing activation or a menu popping up is no leaving of the control.
    const bool leaving = event->reason() != Qt::ActiveWindowFocusReason &&
                         event->reason() != Qt::PopupFocusReason && window()->isVisible();
    if (leaving && outOfRange()) {
        if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
            emit OnOutOfRange();
        else
            refuse();
        setFocus(Qt::OtherFocusReason);
        selectAll();
        return;
    }
    update();
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event); // copying and moving still work
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (typed.size() == 1 && typeCharacter(typed.at(0))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool TNumEdit::typeCharacter(QChar typed) {
    const QChar separator = decimalSeparator();
    if (typed == QLatin1Char(',') || typed == QLatin1Char('.'))
        typed = separator;

    const bool isDigit = typed >= QLatin1Char('0') && typed <= QLatin1Char('9');
    const bool isMinus = typed == QLatin1Char('-');
    const bool isSeparator = typed == separator;
    const bool isEditKey = typed == QLatin1Char('\b') || isControlCharacter(typed, 'C') ||
                           isControlCharacter(typed, 'V') || isControlCharacter(typed, 'X');
    if (!typed.isPrint() && !isEditKey && typed.unicode() >= 0x20)
        return false; // not a character at all: the edit's own key
    const QString current = text();
    const int caret = cursorPosition();
    const bool allSelected = hasSelectedText() && selectedText().size() == current.size();
    const bool caretBeforeMinus = caret == 0 && !hasSelectedText() && current.startsWith(QLatin1Char('-'));
    if ((!isDigit && !isMinus && !isSeparator && !isEditKey) || (caretBeforeMinus && !isMinus) ||
        (isSeparator && m_decimals == 0)) {
        refuse();
        return true;
    }

    if (isMinus && !allSelected) {
        const double value = Value();
        if (value > 0) {
            setText(QLatin1Char('-') + current);
            setCursorPosition(caret + 1);
        } else if (value < 0) {
            setText(current.mid(1));
            setCursorPosition(std::max(0, caret - 1));
        }
        return true;
    }

    const int separatorAt = int(current.indexOf(separator));
    if (isSeparator && !allSelected) {
        if (separatorAt >= 0) {
            setCursorPosition(separatorAt + 1);
            return true;
        }
        if (current.size() - caret > m_decimals) {
            setText(current.left(caret + m_decimals));
            setCursorPosition(caret);
        }
    }

    // All decimal places filled and the caret among them: a digit takes the place of the last one.
    if (isDigit && separatorAt >= 0 && caret > separatorAt && !hasSelectedText() &&
        current.size() - separatorAt - 1 >= m_decimals) {
        if (caret >= current.size()) {
            refuse();
            return true;
        }
        setText(current.chopped(1));
        setCursorPosition(caret);
    }

    if (isEditKey)
        return false; // backspace, copy, cut and paste as the edit does them
    insert(QString(typed));
    return true;
}

void TNumEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    // The edit's own margins: two pixels across, one down.
    QRect area =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    area.adjust(2, 1, -2, -1);
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        area.adjust(0, 0, -1, 0);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.setFont(font());
    painter.drawText(area, int(horizontal | Qt::AlignVCenter), unfocusedText());
}

} // namespace dialogs
