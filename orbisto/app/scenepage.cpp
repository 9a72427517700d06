/*
 * Builds the scene page: the two lists and the small preview stacked on the left of a splitter,
 * the property tree on the right. The lists share one place, and showSceneList() decides which of
 * them is seen. The thumbnail chooser belongs to no layout; it floats over the page and is
 * positioned from a cell of the scene list. Models come from the caller, and the page only
 * displays them.
 */
#include "orbisto/app/scenepage.h"

#include "orbisto/app/itemlistdelegates.h"
#include "orbisto/app/itemlistview.h"
#include "orbisto/app/properties/editlinks.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/smallpreviewpanel.h"
#include "orbisto/app/thumbchooser.h"
#include "orbisto/core/scenes/contentlistmodel.h"
#include "orbisto/core/scenes/scenelistmodel.h"

#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

void setWidths(QTreeView* list, const QList<int>& widths)
{
    // Works only once the list has its model: without columns the header ignores the widths.
    for (int i = 0; i < widths.size(); ++i) list->setColumnWidth(i, widths[i]);
}

}  // namespace

ScenePage::ScenePage(SceneListModel* scenes, ContentListModel* contents, QWidget* parent)
    : QWidget(parent),
      sceneList_(new SceneListView(this)),
      contentList_(new ItemListView(this)),
      propertyTree_(new TPropertyTree(this)),
      smallPreview_(new SmallPreviewPanel(this)),
      thumbChooser_(nullptr)
{
    setObjectName(QStringLiteral("tsScene"));
    sceneList_->setObjectName(QStringLiteral("vstScene"));
    contentList_->setObjectName(QStringLiteral("vstContent"));
    propertyTree_->setObjectName(QStringLiteral("vstSceneEditor"));
    sceneList_->setModel(scenes);
    sceneList_->setItemDelegate(new SceneRowDelegate(sceneList_));
    setWidths(sceneList_, {125, 160, 80, 80, 107});
    contentList_->setModel(contents);
    contentList_->setItemDelegate(new ItemRowDelegate(ContentListModel::ColName, ContentListModel::PictureRole,
                                                      ContentListModel::RowHeightRole, contentList_));
    setWidths(contentList_, {110, 160, 260});
    propertyTree_->setEditLink(new TScenePropertyEditLink(propertyTree_));
    // Stays disabled until TScenePropertyEditor::open() has loaded an item.
    propertyTree_->setEnabled(false);  // the scene editor fills it
    // The page starts with the scene list, and exactly one list must be showing for
    // sceneListShown() to be right.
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
    // The sizes below set the starting proportion, 560 to 240 or 70% to 30%; the stretch factors
    // favour the lists when the page is resized.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setSizes({560, 240});
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(split);
    // Over the lists, in the page's coordinates.
    thumbChooser_ = new ThumbFaceChooser(this);
}

void ScenePage::setEmptyPictures(const QPixmap& selectGroup, const QPixmap& dropPanoramas)
{
    sceneList_->setHintPictures(selectGroup, dropPanoramas);
}

void ScenePage::showSceneList(bool sceneList)
{
    // The chooser was placed beside a scene row, and that position means nothing once the lists
    // are swapped.
    thumbChooser_->hide();
    sceneList_->setVisible(sceneList);
    contentList_->setVisible(!sceneList);
}

bool ScenePage::sceneListShown() const
{
    // isHidden() reports the list's own state. isVisible() would also be false while the whole
    // page is out of view, for instance behind another tab.
    return !sceneList_->isHidden();
}

void ScenePage::setGroupOpen(bool open)
{
    sceneList_->setGroupOpen(open);
}

void ScenePage::showThumbChooser(int row, const QString& sceneFolder)
{
    const QModelIndex cell = sceneList_->model()->index(row, SceneListModel::ColThumb);
    QRect rect = sceneList_->visualRect(cell);
    // visualRect() counts from the list's viewport, but the chooser is a child of the page. Only
    // the corner is moved and the size stays: a cell at (200, 40) in a viewport that begins at
    // (10, 30) on the page ends up at (210, 70).
    rect.moveTopLeft(sceneList_->viewport()->mapTo(this, rect.topLeft()));
    thumbChooser_->showFor(sceneFolder, rect);
}
