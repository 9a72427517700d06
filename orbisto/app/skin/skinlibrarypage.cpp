/*
 * Shows the skin library as a list of preview pictures and applies or deletes the chosen skin.
 * rebuild reads the library into entries_ and gives each list item its index there, so list and
 * entries_ must change together. The menu commands go from the current item through entryOf to the
 * entry; a successful use emits skinApplied, and a deletion reads the library again.
 */
#include "orbisto/app/skin/skinlibrarypage.h"

#include "orbisto/app/icons.h"

#include <QApplication>
#include <QCursor>
#include <QImageReader>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Holds the item's index in entries_, not the entry itself.
constexpr int kEntryRole = Qt::UserRole;

QIcon previewIcon(const QString& file)
{
    QImageReader reader(file);
    // Applies the orientation stored in the picture, which the reader leaves aside by default.
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    // A missing or unreadable file gives a plain gray picture instead, so the entry still shows
    // and can be chosen.
    if (picture.isNull()) {
        picture = QImage(kSkinPreviewWidth, kSkinPreviewHeight, QImage::Format_RGB32);
        picture.fill(QColor(0x40, 0x40, 0x40));
    }
    // The proportions are given up on purpose of size: each icon fills the preview area exactly.
    return QIcon(QPixmap::fromImage(picture.scaled(kSkinPreviewWidth, kSkinPreviewHeight, Qt::IgnoreAspectRatio,
                                                   Qt::SmoothTransformation)));
}

}  // namespace

TSkinLibraryPage::TSkinLibraryPage(QWidget* parent) : QWidget(parent), list_(new QListWidget)
{
    setObjectName(QStringLiteral("TSkinLibraryPage"));
    list_->setObjectName(QStringLiteral("lvSkinLibrary"));
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(kSkinPreviewWidth, kSkinPreviewHeight));
    // The cell is 16 pixels wider and 44 higher than the picture; the caption has to fit into that
    // extra height.
    list_->setGridSize(QSize(kSkinPreviewWidth + 16, kSkinPreviewHeight + 44));
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setWrapping(true);
    list_->setWordWrap(true);
    // Lets the list measure one item and use its size for the rest, which holds because the icons
    // are all scaled alike.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A click beside the items keeps the current one, and the menu then opens for that.
        if (QListWidgetItem* item = list_->itemAt(pos)) list_->setCurrentItem(item);
        if (QMenu* menu = contextMenu()) {
            menu->exec(list_->viewport()->mapToGlobal(pos));
            delete menu;
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
}

void TSkinLibraryPage::rebuild()
{
    // The event processing in the loop can lead back here. A nested run would replace entries_
    // while the outer loop still reads from it, so it returns without doing anything.
    if (building_) return;
    building_ = true;
    list_->clear();
    entries_ = listSkinLibrary(library_);
    for (int i = 0; i < entries_.size(); ++i) {
        const SkinEntry& e = entries_.at(i);
        auto* item = new QListWidgetItem(previewIcon(e.preview), e.caption, list_);
        item->setData(kEntryRole, i);
        item->setToolTip(e.archive);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // A large library fills in while the window goes on answering.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    building_ = false;
}

const SkinEntry* TSkinLibraryPage::entryOf(QListWidgetItem* item) const
{
    if (!item) return nullptr;
    const int i = item->data(kEntryRole).toInt();
    // The pointer leads into entries_ and is good only until the next rebuild. An index outside
    // the list gives null.
    return i >= 0 && i < entries_.size() ? &entries_.at(i) : nullptr;
}

QMenu* TSkinLibraryPage::contextMenu()
{
    const bool selected = entryOf(list_->currentItem()) != nullptr;
    // The project callback is optional, and an empty path from it means that no project is open.
    const bool projectOpen = project_ && !project_().isEmpty();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu_SkinLibrary"));
    menu->addAction(QStringLiteral("使用该皮肤"), this, &TSkinLibraryPage::miUseSkinClick)
        ->setEnabled(selected && projectOpen);
    menu->addAction(appIcon(IconId::Delete), QStringLiteral("删除"), this, &TSkinLibraryPage::miDeleteSkinClick)
        ->setEnabled(selected);
    return menu;
}

void TSkinLibraryPage::miUseSkinClick()
{
    const SkinEntry* entry = entryOf(list_->currentItem());
    const QString project = project_ ? project_() : QString();
    if (!entry || project.isEmpty()) return;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = useSkin(entry->archive, project, &error);
    // Restored before the error is shown, so the message does not appear under the wait cursor.
    // Override cursors stack, so each one set needs its own restore.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        if (prompts_.errorReport) prompts_.errorReport(this, error);
        return;
    }
    emit skinApplied();
}

void TSkinLibraryPage::miDeleteSkinClick()
{
    const SkinEntry* entry = entryOf(list_->currentItem());
    if (!entry) return;
    deleteLibrarySkin(*entry);
    // Replaces entries_, so entry must not be used after this.
    rebuild();
}
