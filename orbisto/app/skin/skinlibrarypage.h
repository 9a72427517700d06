// The "皮肤选择" page of the skin tab: the skins of <app>Skins/ as large thumbnails side by side,
// with the context menu "使用该皮肤" (the skin replaces the open project's) and "删除". UI thread only.
#pragma once

#include "orbisto/app/prompts.h"
#include "orbisto/editors/skin/skinlibrary.h"

#include <QWidget>
#include <functional>

class QListWidget;
class QListWidgetItem;
class QMenu;

class TSkinLibraryPage : public QWidget {
    Q_OBJECT
public:
    explicit TSkinLibraryPage(QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    void setLibraryFolder(const QString& folder) { library_ = folder; }
    const QString& libraryFolder() const { return library_; }
    // The open project's folder; empty when none is open.
    void setProjectFolder(std::function<QString()> folder) { project_ = std::move(folder); }
    void setPrompts(Prompts prompts) { prompts_ = std::move(prompts); }

    // Lists the library again (the window stays responsive meanwhile); nothing while a listing runs.
    void rebuild();
    // The skin of an item; null when item is none.
    const SkinEntry* entryOf(QListWidgetItem* item) const;
    // The context menu for the selected skin; the caller owns it.
    QMenu* contextMenu();
    // "使用该皮肤" and "删除" on the selected skin.
    void miUseSkinClick();
    void miDeleteSkinClick();

signals:
    // A library skin replaced the open project's skin.
    void skinApplied();

private:
    QListWidget* list_;
    QString library_;
    std::function<QString()> project_;
    Prompts prompts_ = standardPrompts();
    QList<SkinEntry> entries_;
    bool building_ = false;
};
