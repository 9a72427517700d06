// How the rows of the scene list and the content list are drawn: light blue when selected, light
// grey otherwise; the name and title in two lines shortened to the column, the marks of the start
// scenes and of multi-resolution tiles, and the pictures centred in their columns. UI thread.
#pragma once

#include <QStyledItemDelegate>

class ItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // nameColumn shows the text (and the check box, when the model gives one); pictureRole and
    // heightRole are the model's roles for a column's picture and the row's height.
    ItemRowDelegate(int nameColumn, int pictureRole, int heightRole, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QColor selectedColour() { return QColor(128, 128, 255); }
    static QColor rowColour() { return QColor(224, 224, 224); }

protected:
    // The marks drawn over the name cell (start scenes, tiles); none by default.
    virtual void paintMarks(QPainter*, const QRect&, const QModelIndex&) const {}

private:
    void paintName(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    int nameColumn_, pictureRole_, heightRole_;
};

class SceneRowDelegate : public ItemRowDelegate {
    Q_OBJECT
public:
    explicit SceneRowDelegate(QObject* parent = nullptr);

protected:
    void paintMarks(QPainter* painter, const QRect& cell, const QModelIndex& index) const override;
};
