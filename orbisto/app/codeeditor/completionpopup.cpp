/*
 * Filters completion entries by a typed prefix and shows the matches in a small list window near
 * the text cursor. showMatches() keeps the full entry list and hands over to narrow(), which
 * refills the item model; later prefix changes can go straight to narrow(), which filters the kept
 * list again. Word, category and description travel from the model to the row painter under three
 * item roles, and chosenWord() reads the word role back.
 */
#include "orbisto/app/codeeditor/completionpopup.h"

#include "orbisto/app/codeeditor/spheonlexer.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kWordRole = Qt::UserRole + 1;
constexpr int kCategoryRole = Qt::UserRole + 2;
constexpr int kDescriptionRole = Qt::UserRole + 3;

// Category, then the word in bold and "(description)".
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // With the text cleared, the style draws the row's background and selection without the
        // word, which would otherwise show through the pieces drawn by hand below.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        QRect r = option.rect.adjusted(4, 0, -4, 0);
        const QFontMetrics fm(option.font);
        const int categoryWidth = fm.horizontalAdvance(QLatin1Char('0')) * kCompletionCategoryChars;
        p->setFont(option.font);
        // The right edge moves in until categoryWidth is left: with r 500 wide and a column of 128
        // it moves by 372. A longer category is elided, so it cannot run into the word.
        p->drawText(r.adjusted(0, 0, -(r.width() - categoryWidth), 0), Qt::AlignVCenter | Qt::AlignLeft,
                    fm.elidedText(index.data(kCategoryRole).toString(), Qt::ElideRight, categoryWidth));
        r.setLeft(r.left() + categoryWidth);
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        const QString word = index.data(kWordRole).toString();
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, word);
        r.setLeft(r.left() + QFontMetrics(bold).horizontalAdvance(word) + 4);
        p->setFont(option.font);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft,
                    fm.elidedText(QStringLiteral("(%1)").arg(index.data(kDescriptionRole).toString()), Qt::ElideRight,
                                  r.width()));
        p->restore();
    }
};

}  // namespace

TCompletionPopup::TCompletionPopup(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint), model_(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("SynCompletionProposal"));
    // Showing the list must not activate it, or the editor would lose the keyboard while the user
    // is still typing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    title_ = new QLabel(QString::fromUtf8(kCompletionTitle), this);
    title_->setContentsMargins(4, 2, 4, 2);
    title_->setAutoFillBackground(true);
    title_->setBackgroundRole(QPalette::Mid);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("completionList"));
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setModel(model_);
    list_->setItemDelegate(new EntryDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFont(codeEditorFont());
    layout->addWidget(title_);
    layout->addWidget(list_);
    const int row = QFontMetrics(list_->font()).height() + 2;
    setFixedSize(kCompletionWidth, title_->sizeHint().height() + row * kCompletionLines + 2 * frameWidth() + 4);
}

bool TCompletionPopup::showMatches(const QList<TCompletionEntry>& entries, const QString& prefix, const QPoint& at)
{
    // Kept whole, so that a shorter prefix after a deletion can bring back entries that a longer
    // one had filtered out.
    entries_ = entries;
    if (!narrow(prefix)) return false;
    QPoint pos = at;
    if (const QScreen* screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->availableGeometry();
        pos.setX(qMin(pos.x(), area.right() - width()));
        // A list that would pass the bottom goes above the point, 20 pixels further up to clear
        // the text line: at y 1000 with height 300 and a bottom of 1079 it lands at 680.
        if (pos.y() + height() > area.bottom()) pos.setY(qMax(area.top(), pos.y() - height() - 20));
    }
    QWidget::move(pos);
    show();
    raise();
    return true;
}

// Refilling the model loses the earlier choice, so the first match is chosen again. A hidden
// window stays hidden here even when there are matches; showMatches() does the showing.
bool TCompletionPopup::narrow(const QString& prefix)
{
    model_->clear();
    for (const TCompletionEntry& e : completionMatches(entries_, prefix)) {
        auto* item = new QStandardItem(e.word);
        item->setData(e.word, kWordRole);
        item->setData(e.category, kCategoryRole);
        item->setData(e.description, kDescriptionRole);
        model_->appendRow(item);
    }
    if (model_->rowCount() == 0) {
        hide();
        return false;
    }
    list_->setCurrentIndex(model_->index(0, 0));
    return true;
}

void TCompletionPopup::moveChoice(int delta)
{
    const int rows = model_->rowCount();
    if (rows == 0) return;
    // Stops at the ends instead of wrapping: from row 4 of 6 rows, a delta of 15 gives 19, bounded
    // to 5.
    const int row = qBound(0, list_->currentIndex().row() + delta, rows - 1);
    list_->setCurrentIndex(model_->index(row, 0));
}

QString TCompletionPopup::chosenWord() const
{
    return list_->currentIndex().data(kWordRole).toString();
}
