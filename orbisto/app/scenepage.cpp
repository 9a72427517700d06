#include "orbisto/app/scenepage.h"

#include "orbisto/app/properties/editlinks.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/smallpreviewpanel.h"

#include <QHeaderView>
#include <QPainter>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

// The scene list paints its hint picture, centred, while it has no rows.
class SceneList : public QTreeWidget {
public:
    explicit SceneList(QWidget* parent) : QTreeWidget(parent) {}
    void setPictures(const QPixmap& selectGroup, const QPixmap& dropPanoramas)
    {
        selectGroup_ = selectGroup;
        dropPanoramas_ = dropPanoramas;
        viewport()->update();
    }
    void setGroupOpen(bool open)
    {
        groupOpen_ = open;
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QTreeWidget::paintEvent(event);
        if (topLevelItemCount() > 0) return;
        const QPixmap& pm = groupOpen_ ? dropPanoramas_ : selectGroup_;
        if (pm.isNull()) return;
        QPainter p(viewport());
        const QSize s = pm.deviceIndependentSize().toSize();
        p.drawPixmap(QRect(viewport()->rect().center() - QPoint(s.width() / 2, s.height() / 2), s), pm);
    }

private:
    QPixmap selectGroup_, dropPanoramas_;
    bool groupOpen_ = false;
};

namespace {

void setColumns(QTreeWidget* list, const QStringList& captions, const QList<int>& widths)
{
    list->setColumnCount(int(captions.size()));
    list->setHeaderLabels(captions);
    for (int i = 0; i < widths.size(); ++i) list->setColumnWidth(i, widths[i]);
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(false);
    list->header()->setStretchLastSection(true);
}

QString rowText(const QString& name, const QString& title)
{
    return title.isEmpty() ? name : name + QLatin1Char('\n') + title;
}

}  // namespace

ScenePage::ScenePage(QWidget* parent)
    : QWidget(parent),
      sceneList_(new SceneList(this)),
      contentList_(new QTreeWidget(this)),
      propertyTree_(new TPropertyTree(this)),
      smallPreview_(new SmallPreviewPanel(this))
{
    sceneList_->setObjectName(QStringLiteral("vstScene"));
    contentList_->setObjectName(QStringLiteral("vstContent"));
    propertyTree_->setObjectName(QStringLiteral("vstSceneEditor"));
    setColumns(sceneList_,
               {QStringLiteral("场景名称"), QStringLiteral("原图"), QStringLiteral("顶"), QStringLiteral("底"),
                QStringLiteral("缩略图")},
               {125, 160, 80, 80, 107});
    setColumns(contentList_, {QStringLiteral("名称"), QStringLiteral("缩络图"), QStringLiteral("描述")},
               {110, 160, 260});
    propertyTree_->setEditLink(new TScenePropertyEditLink(propertyTree_));
    propertyTree_->setEnabled(false);  // the scene editor fills it
    contentList_->hide();

    auto* lists = new QWidget;
    auto* listLayout = new QVBoxLayout(lists);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(sceneList_);
    listLayout->addWidget(contentList_);
    listLayout->addWidget(smallPreview_);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(lists);
    split->addWidget(propertyTree_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setSizes({560, 240});
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(split);
}

QTreeWidget* ScenePage::sceneList() const
{
    return sceneList_;
}

void ScenePage::setEmptyPictures(const QPixmap& selectGroup, const QPixmap& dropPanoramas)
{
    sceneList_->setPictures(selectGroup, dropPanoramas);
}

void ScenePage::setContent(const NodeContent& content, bool groupOpen)
{
    showSceneList(content.sceneListShown);
    if (content.sceneListShown) {
        clearSceneList(groupOpen);
        for (const SceneItem& s : content.scenes) new QTreeWidgetItem(sceneList_, {rowText(s.name, s.title)});
    } else {
        clearContentList();
        for (const ContentItem& c : content.items) new QTreeWidgetItem(contentList_, {c.name, QString(), c.title});
    }
}

void ScenePage::showSceneList(bool sceneList)
{
    sceneList_->setVisible(sceneList);
    contentList_->setVisible(!sceneList);
}

bool ScenePage::sceneListShown() const
{
    return !sceneList_->isHidden();
}

void ScenePage::clearSceneList(bool groupOpen)
{
    sceneList_->clear();
    sceneList_->setGroupOpen(groupOpen);
}

void ScenePage::clearContentList()
{
    contentList_->clear();
}
