/*
 * Lets a line edit obey outside input rules: every key press and any drag step that counts goes
 * through rule functions that get settings_ and the current text and answer with a new text. The
 * handlers then show that text, pass on messages and give the event to QLineEdit when the rules
 * leave it to the box. The setters only fill settings_, so a change takes effect at the next key
 * or drag.
 */
#include "orbisto/app/properties/tcedit.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

TCedit::TCedit(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("TCedit"));
    setText(settings_.HintText);
    setToolTip(QString::fromUtf8(kTCeditToolTip));
    setMouseTracking(true);  // the drag compares with the last position the pointer had
    paintFocus(false);
}

void TCedit::setBounds(double minInput, double maxInput)
{
    settings_.MinInput = minInput;
    settings_.MaxInput = maxInput;
}

// Replaces whatever the box holds, so it belongs before the user starts typing.
void TCedit::setHintText(const QString& text)
{
    settings_.HintText = text;
    setText(text);
    setToolTip(text);
}

void TCedit::keyPressEvent(QKeyEvent* event)
{
    const TCeditKeyResult r = tceditKeyPress(settings_, text(), event->key(), event->text());
    // Set only when different, because setText moves the cursor to the end and drops the undo
    // history.
    if (r.text != text()) setText(r.text);
    paintFocus(true);
    if (!r.message.isEmpty()) showMessage(r.message);
    switch (r.action) {
        // The rule's text is already in the box here, so the base class inserts the typed
        // character into that text.
        case TCeditKeyResult::Insert: QLineEdit::keyPressEvent(event); break;
        case TCeditKeyResult::Discard: event->accept(); break;
        case TCeditKeyResult::FocusNext:
            event->accept();
            focusNextChild();
            break;
    }
}

void TCedit::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const bool leftAlone = event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
    // Called for every move, also without a button, so that the tracker's last position stays
    // current; 0 means there is nothing to adjust.
    const int direction = drag_.move(at.x(), leftAlone, rect().contains(at));
    // Dragging over a number adjusts it instead of selecting text.
    if (direction != 0) {
        if (const std::optional<QString> adjusted = tceditAdjust(settings_, text(), direction)) {
            setText(*adjusted);
            event->accept();
            return;
        }
    }
    QLineEdit::mouseMoveEvent(event);
}

void TCedit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    paintFocus(true);
    // Selected once the click that brought the focus has been handled.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void TCedit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    paintFocus(false);
}

void TCedit::paintFocus(bool focused)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, focused ? QColor(Qt::white) : QColor(0xc0, 0xc0, 0xc0));
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
}

void TCedit::showMessage(const QString& message)
{
    if (sink_)
        sink_(message);
    else
        QMessageBox::information(this, QString(), message);
}
