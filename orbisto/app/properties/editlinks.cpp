/*
 * Serves as the item delegate of a property tree: it opens an editor for a cell, commits what was
 * entered and closes it again. createEditor() chooses the widget by the row's type and marks it,
 * and eventFilter() uses the mark to find the editor from any of its inner widgets. Text, lists,
 * dates and names are committed through setModelData(), while buttons store their value when
 * clicked. Both ways end in settle(), which refreshes the row or queues a message. A counter of
 * open dialogs keeps an editor alive while the focus is in one of them.
 */
#include "orbisto/app/properties/editlinks.h"

#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/properties/tcedit.h"
#include "orbisto/editors/framework/commit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

// Dynamic property that marks the outermost widget of an editor, so that editorOf() can tell it
// from the widgets inside.
constexpr char kEditorProperty[] = "orbistoEditLink";
// Used both to show and to write dates, so a committed date is in ISO form whatever form the row
// held before.
constexpr char kDateFormat[] = "yyyy-MM-dd";

// Dates as rows hold them: ISO first, then the common short forms; invalid when none fits.
QDate dateFromText(const QString& text)
{
    const QString t = trimControl(text);
    // The first format that fits wins. "25.12.2024" fails as year first and is then read as 25
    // December; "3/4/2024" fits only the last one, month first, and gives 4 March.
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "d.M.yyyy", "M/d/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid()) return d;
    }
    // The user's locale is the last attempt; if it fails too, the invalid date goes back to the
    // caller.
    return QLocale().toDate(t, QLocale::ShortFormat);
}

QIcon swatch(const QString& colourText)
{
    const QColor c = colorFromText(colourText);
    // Text that is no colour gets an empty icon, so the button shows the text alone.
    if (!c.isValid()) return QIcon();
    QPixmap pm(14, 14);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel outline reaches one pixel past the right and bottom of its rectangle, so 14 × 14
    // has to be passed as 13 × 13 to stay inside the pixmap.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}

}  // namespace

// Keeps an edit open while one of its dialogs has the focus.
class TTourPropertyEditLink::DialogScope {
public:
    // A counter rather than a flag, so that the end of an inner scope does not end an outer one.
    // The link has to outlive the scope.
    explicit DialogScope(TTourPropertyEditLink* link) : link_(link) { ++link_->dialogDepth_; }
    ~DialogScope() { --link_->dialogDepth_; }
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

private:
    TTourPropertyEditLink* link_;
};

// The tree is also the parent: it owns the delegate, so tree_ stays valid as long as the delegate
// lives.
TTourPropertyEditLink::TTourPropertyEditLink(TPropertyTree* tree, TLinkClass link)
    : QStyledItemDelegate(tree), tree_(tree), link_(link)
{
}

EditorChoice TTourPropertyEditLink::editorFor(const TPropertyNode& node) const
{
    return chooseEditor(link_, node.data().ValueType, node.data().Name);
}

QWidget* TTourPropertyEditLink::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                             const QModelIndex& index) const
{
    if (!index.isValid()) return nullptr;
    if (index.column() == 0) return makeNameBox(parent, index);
    if (index.column() != 1) return nullptr;
    const TPropertyNode& node = *tree_->propertyModel()->node(index);
    const EditorChoice choice = editorFor(node);
    QWidget* w = nullptr;
    switch (choice.widget) {
        // No editor is opened for such a row, and nothing is marked or remembered.
        case EditorWidget::None: return nullptr;
        case EditorWidget::TextBox: w = makeTextBox(parent, choice, node); break;
        case EditorWidget::List:
        case EditorWidget::ClosedList: w = makeList(parent, choice, node, index); break;
        case EditorWidget::Toggle:
        case EditorWidget::Colour:
        case EditorWidget::Picker: w = makeButton(parent, choice, node, index); break;
        case EditorWidget::Date: w = makeDate(parent, node); break;
    }
    // Set for every widget the switch makes. Without the mark eventFilter() would not recognise
    // the editor, and its handling of Enter, Escape, arrows and dialogs would be lost.
    w->setProperty(kEditorProperty, true);
    // Covers the cell's own text, which would otherwise show through around the widget's content.
    w->setAutoFillBackground(true);
    // Remembered so that inform() can place its message over the open editor.
    editor_ = w;
    return w;
}

QWidget* TTourPropertyEditLink::makeTextBox(QWidget* parent, const EditorChoice& choice,
                                            const TPropertyNode& node) const
{
    const TPropertyData& d = node.data();
    auto* box = new TCedit(parent);
    box->setState(choice.mode);
    box->setHintText(d.Value);
    if (choice.numberBounds) {
        // Number boxes take their limits, default and tooltip from the row's options and hint
        // together; other boxes show the choice's tooltip, or the row's hint if that is empty.
        const TNumberBounds b = numberBounds(d.Options, d.Hint);
        box->setBounds(b.MinInput, b.MaxInput);
        box->setDefaultText(b.DefaultText);
        box->setToolTip(b.toolTip);
    } else {
        box->setToolTip(choice.toolTip.isEmpty() ? d.Hint : choice.toolTip);
    }
    // Qt declares createEditor() const, but showing a message changes the dialog counter, hence
    // the cast.
    auto* self = const_cast<TTourPropertyEditLink*>(this);
    box->setMessageSink([self](const QString& message) { self->inform(message); });
    return box;
}

QWidget* TTourPropertyEditLink::makeNameBox(QWidget* parent, const QModelIndex& index) const
{
    // Column 0 is edited only where the tree renames attributes and the model allows it.
    if (!tree_->renamer() || !(index.flags() & Qt::ItemIsEditable)) return nullptr;
    auto* box = new TCedit(parent);
    box->setState(edtChar);
    box->setHintText(tree_->propertyModel()->node(index)->data().Name);
    box->setToolTip(QString());
    box->setProperty(kEditorProperty, true);
    box->setAutoFillBackground(true);
    editor_ = box;
    return box;
}

QWidget* TTourPropertyEditLink::makeList(QWidget* parent, const EditorChoice& choice, const TPropertyNode& node,
                                         const QModelIndex&) const
{
    const TPropertyData& d = node.data();
    auto* list = new QComboBox(parent);
    list->setMaxVisibleItems(20);
    list->addItems(editorItems(choice, d.Options, d.Value, tree_->pickLists()));
    if (choice.widget == EditorWidget::ClosedList) {
        // The comparison ignores case. If the value is not among the items the index is -1 and the
        // list shows nothing; setModelData() then leaves the row alone.
        list->setCurrentIndex(list->findText(d.Value, Qt::MatchFixedString));
    } else {
        list->setEditable(true);
        // Typed text is a value for this row only and must not be added to the items on Enter.
        list->setInsertPolicy(QComboBox::NoInsert);
        list->setEditText(d.Value);
        // Mouse events in an editable list go to its inner line edit, not to the list. The filter
        // has to sit there as well, or a double click would never open the code editor.
        list->lineEdit()->installEventFilter(const_cast<TTourPropertyEditLink*>(this));
    }
    list->setToolTip(d.Hint);
    return list;
}

QWidget* TTourPropertyEditLink::makeButton(QWidget* parent, const EditorChoice& choice, const TPropertyNode& node,
                                           const QModelIndex& index) const
{
    auto* button = new QPushButton(node.data().Value, parent);
    button->setFocusPolicy(Qt::StrongFocus);
    // Left-aligned like the other cells, but still plainly a button.
    button->setStyleSheet(
        QStringLiteral("QPushButton{text-align:left;padding:0 6px;border:1px solid #8ea6c6;border-radius:2px;"
                       "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #ffffff,stop:1 #e3ebf6);}"
                       "QPushButton:hover{border-color:#2f74d0;}"
                       "QPushButton:pressed{background:#d6e2f3;}"));
    button->setToolTip(node.data().Hint);
    if (choice.widget == EditorWidget::Colour) button->setIcon(swatch(node.data().Value));
    auto* self = const_cast<TTourPropertyEditLink*>(this);
    // A plain index could go stale while a dialog started by the click is open; a persistent one
    // follows the row and turns invalid if the row is removed.
    const QPersistentModelIndex row(index);
    connect(button, &QPushButton::clicked, self,
            [self, button, choice, row] { self->buttonClicked(button, choice, row); });
    return button;
}

QWidget* TTourPropertyEditLink::makeDate(QWidget* parent, const TPropertyNode& node) const
{
    auto* picker = new QDateEdit(parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QLatin1String(kDateFormat));
    const QDate date = dateFromText(node.data().Value);
    // An empty or unreadable value starts the picker at today.
    picker->setDate(date.isValid() ? date : QDate::currentDate());
    return picker;
}

void TTourPropertyEditLink::setEditorData(QWidget*, const QModelIndex&) const
{
    // The widget was given the row's value when it was made; a commit never reloads it.
}

void TTourPropertyEditLink::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex&) const
{
    // The editor begins two pixels above the cell and keeps its bottom edge: a cell 22 pixels high
    // gets an editor of 24.
    editor->setGeometry(option.rect.adjusted(0, -2, 0, 0));
}

void TTourPropertyEditLink::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    // Buttons have already stored their value on the click, so committing them again here would be
    // a second write.
    if (!index.isValid() || qobject_cast<QAbstractButton*>(editor)) return;
    if (index.column() == 0) {
        renameRow(editor, index);
        return;
    }
    QString text;
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        // A closed list that shows no choice (the value is none of them) must not empty the row.
        if (!list->isEditable() && list->currentIndex() < 0) return;
        text = list->currentText();
    } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        text = date->date().toString(QLatin1String(kDateFormat));
    } else if (auto* box = qobject_cast<QLineEdit*>(editor)) {
        // Only the first 1024 characters are taken; renameRow() uses the same limit.
        text = box->text().left(1024);
    } else {
        return;
    }
    QString error;
    const CommitResult r =
        commitRow(tree_->propertyModel()->node(index), link_, text, tree_->writer(), &error, tree_->validator());
    settle(r, index, error);
}

void TTourPropertyEditLink::renameRow(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<QLineEdit*>(editor);
    TPropertyNode* node = tree_->propertyModel()->node(index);
    // A widget that is no line edit yields an empty name, which ends the rename in the next line
    // just as an empty or unchanged name does. The comparison uses the trimmed name, the same text
    // the renamer gets.
    const QString name = trimControl(box ? box->text().left(1024) : QString());
    if (!box || !tree_->renamer() || name.isEmpty() || name == node->data().Name) return;
    QString message;
    settle(tree_->renamer()(node, name, &message), index, message);
}

// Returns whether the editor may go on showing the new value, which buttonClicked() relies on
// through storeAtOnce(). Unchanged counts as success but needs no refresh of the row. Failed is
// reported as an error, Refused as a plain message to the user.
bool TTourPropertyEditLink::settle(CommitResult result, const QModelIndex& index, const QString& message) const
{
    switch (result) {
        case CommitResult::Written: tree_->propertyModel()->nodeChanged(index); return true;
        case CommitResult::Failed: report(message); return false;
        case CommitResult::Refused: tell(message); return false;
        case CommitResult::Unchanged: return true;
    }
    return true;
}

void TTourPropertyEditLink::buttonClicked(QWidget* widget, const EditorChoice& choice, const QPersistentModelIndex& row)
{
    if (!row.isValid()) return;
    // Becomes null if the view deletes the button while a dialog is running its own event loop.
    const QPointer<QPushButton> button(static_cast<QPushButton*>(widget));
    TPropertyNode* node = tree_->propertyModel()->node(row);
    switch (choice.widget) {
        case EditorWidget::Toggle: {
            const QString value = toggledText(node->data().ValueType, button->text());
            // The caption changes only after a successful store, and the next toggle starts from
            // the caption. A failed or refused write thus leaves both at the old value.
            if (storeAtOnce(row, value)) button->setText(value);
            return;
        }
        case EditorWidget::Colour: {
            const QColor start = colorFromText(node->data().Value);
            // A value that is no colour starts the dialog at white.
            QColorDialog dialog(start.isValid() ? start : QColor(Qt::white), button);
            dialog.setOption(QColorDialog::DontUseNativeDialog);
            int answer = QDialog::Rejected;
            {
                DialogScope scope(this);
                answer = dialog.exec();
            }
            // exec() handles other events too, so the row may have been removed or the button
            // deleted by now; both are checked again before use.
            if (answer != QDialog::Accepted || !row.isValid() || !button) return;
            const QString value = colorText(dialog.currentColor());
            if (storeAtOnce(row, value)) {
                button->setText(value);
                button->setIcon(swatch(value));
            }
            return;
        }
        case EditorWidget::Picker: {
            const TPickerEntry entry = tree_->picker(choice.picker);
            if (!entry) return;  // the dialog is not there yet: the row keeps its value
            std::optional<QString> value;
            {
                DialogScope scope(this);
                value = entry(TPickRequest{choice.picker, tree_, QModelIndex(row), node, button});
            }
            // No value means the picker was cancelled, whereas an empty text is a choice and is
            // stored. Only the row is needed for that, so it also works when the button is gone.
            if (value && row.isValid()) storeAtOnce(row, *value);
            // Closing the editor lets the cell show what the row now holds, so the caption need
            // not be updated.
            if (button) emit closeEditor(button, QAbstractItemDelegate::NoHint);
            return;
        }
        default: return;
    }
}

void TTourPropertyEditLink::editActionCode(QWidget* editor, const QPersistentModelIndex& row)
{
    auto* list = qobject_cast<QComboBox*>(editor);
    const TCodeEditorEntry& entry = tree_->codeEditor();
    if (!list || !entry || !row.isValid()) return;
    TPropertyNode* node = tree_->propertyModel()->node(row);
    const QPointer<QComboBox> alive(list);
    std::optional<QString> code;
    {
        DialogScope scope(this);
        // The code editor starts from the text now in the list, including typing not yet
        // committed, rather than from the row's stored value.
        code = entry(list, list->currentText(), node->data().Name);
    }
    if (!code || !row.isValid() || !alive) return;
    // Two ways to take the code over: either it is only put into the open list and committed later
    // like typed text, or it is written to the row here and the editor closed.
    if (!actionCodeCommitsAtOnce()) {
        list->setEditText(*code);
        return;
    }
    QString error;
    settle(commitRow(node, link_, *code, tree_->writer(), &error, tree_->validator()), row, error);
    emit closeEditor(list, QAbstractItemDelegate::NoHint);
}

bool TTourPropertyEditLink::storeAtOnce(const QModelIndex& index, const QString& value) const
{
    QString error;
    return settle(
        storeRowValue(tree_->propertyModel()->node(index), value, tree_->writer(), &error, tree_->validator()), index,
        error);
}

void TTourPropertyEditLink::report(const QString& reason) const
{
    // Reported once the view has finished closing the editor, not from inside its handlers.
    TPropertyTree* tree = tree_;
    const QString text = writeFailedMessage(reason);
    // The lambda copies the tree pointer and the text, so it does not depend on the delegate. With
    // the tree as context, Qt drops the queued call if the tree is destroyed first.
    QMetaObject::invokeMethod(
        tree, [tree, text] { tree->prompts().errorReport(tree, text); }, Qt::QueuedConnection);
}

void TTourPropertyEditLink::tell(const QString& message) const
{
    TPropertyTree* tree = tree_;
    // Queued for the same reason as in report(), but shown as a message to the user instead of an
    // error.
    QMetaObject::invokeMethod(
        tree, [tree, message] { tree->prompts().inform(tree, message); }, Qt::QueuedConnection);
}

void TTourPropertyEditLink::inform(const QString& message)
{
    // This message appears at once, over an editor that is still open. The scope keeps the loss of
    // focus from closing that editor.
    DialogScope scope(this);
    tree_->prompts().inform(editor_ ? editor_.data() : tree_, message);
}

QWidget* TTourPropertyEditLink::editorOf(QObject* object) const
{
    // Begins with the object itself and climbs to the nearest marked widget: the inner line edit
    // of a list leads to the list. The search ends at the tree, and null means the event belongs
    // to no editor.
    for (QObject* o = object; o; o = o->parent()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->property(kEditorProperty).toBool()) return w;
        if (o == tree_) break;
    }
    return nullptr;
}

bool TTourPropertyEditLink::dropDownOpen(QWidget* editor) const
{
    if (auto* list = qobject_cast<QComboBox*>(editor)) return list->view()->isVisible();
    if (auto* date = qobject_cast<QDateEdit*>(editor))
        return date->calendarWidget() && date->calendarWidget()->isVisible();
    return false;
}

void TTourPropertyEditLink::forwardToTree(QKeyEvent* key, QWidget* editor)
{
    // A key-code box still takes the arrow's code before the tree moves on (and commits it).
    if (auto* box = qobject_cast<TCedit*>(editor); box && box->State() == edtKeycode)
        box->setText(tceditKeyPress(box->settings(), box->text(), key->key(), QString()).text);
    // A fresh event is sent because the original is still being delivered to the editor. The tree
    // then moves its current row as if it had the focus.
    QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
    QCoreApplication::sendEvent(tree_, &copy);
}

bool TTourPropertyEditLink::eventFilter(QObject* object, QEvent* event)
{
    QWidget* editor = editorOf(object);
    if (!editor) return QStyledItemDelegate::eventFilter(object, event);
    // False for widgets inside the editor, such as the line edit of a list.
    const bool isEditor = object == editor;
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    // Commit comes before closing, since closing gives the widget up for deletion
                    // and its text must be read first.
                    emit commitData(editor);
                    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                    return true;
                case Qt::Key_Escape: return true;  // cancelled when the key is let go
                case Qt::Key_Up:
                case Qt::Key_Down:
                    // An open drop-down needs the arrows itself, and Alt with an arrow opens it,
                    // so these keys go on to the widget.
                    if (dropDownOpen(editor) || (key->modifiers() & Qt::AltModifier)) return false;
                    forwardToTree(key, editor);
                    return true;
                default: break;
            }
            break;
        }
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // Closes without commitData, so the row keeps its value.
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                return true;
            }
            break;
        case QEvent::FocusOut:
            // The base class would commit and close the editor when the focus leaves. Returning
            // false skips that, while the widget still gets the event.
            if (dialogDepth_ > 0) return false;
            break;
        case QEvent::MouseButtonDblClick: {
            const QModelIndex row = tree_->currentIndex();
            if (!isEditor && row.isValid() && tree_->propertyModel()->node(row)->data().ValueType == vtAction) {
                // The current index may be in the name column, but the code is stored in column 1.
                editActionCode(editor, QPersistentModelIndex(row.siblingAtColumn(1)));
                return true;
            }
            break;
        }
        default: break;
    }
    // The base class takes the object it is given for the editor and would commit or close an
    // inner widget, so events of inner widgets pass through unfiltered.
    return isEditor ? QStyledItemDelegate::eventFilter(object, event) : false;
}
