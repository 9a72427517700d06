// The commands of the main window: actions, main menu, tool bar and the workspace context menu,
// and which of them the focused node enables.
#include "orbisto/app/icons.h"
#include "orbisto/app/mainwindow.h"
#include "orbisto/app/workspaceview.h"
#include "orbisto/core/workspace/workspaceops.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeView>

namespace {

// Builds the window's commands from one table and gives the same QAction objects to the main menu
// and the tool bar, so a change of enabled state or a trigger counts in both places. The map
// commands_, keyed by object name, is the shared state: createActions fills it and has to run
// before createMenus and createToolBar, which look their entries up by name. The workspace context
// menu has items of its own in menuItems_, which forward to the commands and get their enabled
// state just before the menu pops up. updateCommandStates sets the workspace commands from the
// focused node.
struct CommandSpec {
    // Key in commands_ and object name of the action. The menus, the tool bar and the bindings
    // below repeat it as text, so a changed spelling must be changed there too.
    const char* name;
    // UTF-8 text with the mnemonic in brackets at the end, which toolBarText relies on.
    const char* caption;
    IconId icon;
};

// In the order of the command table; the first eight are the workspace commands. The last two,
// the tour check and multi-resolution processing regardless of what changed, come after it.
const CommandSpec kCommands[] = {
    {"ac_NewDir", "创建目录(&K)", IconId::NewFolder},
    {"ac_NewPrj", "新建项目(&J)", IconId::NewProject},
    {"ac_NewGroup", "新建场景分组(&I)", IconId::NewGroup},
    {"ac_RenameDir", "重命名(&H)", IconId::Rename},
    {"ac_DelDir", "删除(&G)", IconId::Delete},
    {"ac_CopyDir", "复制(&F)", IconId::Copy},
    {"ac_PasteDir", "粘贴(&E)", IconId::Paste},
    {"ac_RefreshDir", "刷新(&D)", IconId::Refresh},
    {"ac_TourDefaultScene", "设为漫游默认(&Z)", IconId::TourDefault},
    {"ac_GroupDefaultScene", "设置所在组默认(&Y)", IconId::GroupDefault},
    {"ac_ScenePreview", "场景预览(&X)", IconId::Preview},
    {"ac_SceneModifyCubeUp", "补天(&W)", IconId::CubeUp},
    {"ac_SceneModifyCubeDown", "修地(&V)", IconId::CubeDown},
    {"ac_Hotsopt_Add_Image", "添加图像热点(&U)", IconId::HotspotImage},
    {"ac_Hotsopt_Add_Video", "添加视频热点(&T)", IconId::HotspotVideo},
    {"ac_Hotsopt_Add_Ploygonal", "添加形状热区(&S)", IconId::HotspotPolygon},
    {"ac_Plugin_Add", "添加插件(&R)", IconId::Plugin},
    {"ac_Plugin_Add_Containe", "添加插件容器(&Q)", IconId::PluginContainer},
    {"ac_Lensflare_Add", "添加眩光(&P)", IconId::LensFlare},
    {"ac_SceneDelete", "删除场景(&O)", IconId::SceneDelete},
    {"ac_SceneSelALL", "全选/反选(&N)", IconId::SelectAll},
    {"ac_tilemill", "层分处理(&M)", IconId::Tiles},
    {"ac_SceneExport", "导出场景到(&L)...", IconId::Export},
    {"ac_OpenSyneditForm", "代理编辑器(&C)", IconId::CodeChip},
    {"ac_TourCheck", "检查漫游(&B)", IconId::TourCheck},
    {"ac_tilemillForce", "强制重新处理(&A)", IconId::Tiles},
};

// The tool bar shows the caption without its mnemonic: "创建目录(&K)" -> "创建目录".
QString toolBarText(const QString& caption)
{
    QString t = caption;
    const qsizetype open = t.indexOf(QStringLiteral("(&"));
    // Everything from the bracket on goes, also what follows the mnemonic: "导出场景到(&L)..." has "(&"
    // at index 5 and becomes "导出场景到". A caption without "(&" gives -1 and stays whole.
    if (open >= 0) t.truncate(open);
    return t;
}

}  // namespace

// A name that is not in the table gives a null pointer, since value() returns a
// default-constructed entry.
QAction* TFormMain::command(const QString& name) const
{
    return commands_.value(name);
}

// Works in a fixed order: the table fills commands_, then the handlers are bound by name, then the
// context menu is built on the finished actions. Binding a name the table lacks would pass a null
// sender to connect, which Qt only answers with a warning at run time.
void TFormMain::createActions()
{
    for (const CommandSpec& c : kCommands) {
        auto* a = new QAction(appIcon(c.icon), QString::fromUtf8(c.caption), this);
        a->setObjectName(QLatin1String(c.name));
        // Tool buttons show the icon text while menus show the full text, so one action can carry
        // both forms.
        a->setIconText(toolBarText(a->text()));
        a->setEnabled(false);  // the commands of later parts stay off until they are wired
        commands_.insert(QLatin1String(c.name), a);
    }
    // Binds a handler without parameters; the checked flag of triggered is dropped. With the
    // window as receiver the connection ends with the window.
    auto bind = [this](const char* name, void (TFormMain::*handler)()) {
        connect(commands_.value(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    bind("ac_NewDir", &TFormMain::ac_NewDirExecute);
    bind("ac_NewPrj", &TFormMain::ac_NewPrjExecute);
    bind("ac_NewGroup", &TFormMain::ac_NewGroupExecute);
    bind("ac_RenameDir", &TFormMain::ac_RenameDirExecute);
    bind("ac_DelDir", &TFormMain::ac_DelDirExecute);
    bind("ac_CopyDir", &TFormMain::ac_CopyDirExecute);
    bind("ac_PasteDir", &TFormMain::ac_PasteDirExecute);
    bind("ac_RefreshDir", &TFormMain::ac_RefreshDirExecute);
    bind("ac_TourDefaultScene", &TFormMain::ac_TourDefaultSceneExecute);
    bind("ac_GroupDefaultScene", &TFormMain::ac_GroupDefaultSceneExecute);
    bind("ac_ScenePreview", &TFormMain::ac_ScenePreviewExecute);
    bind("ac_SceneModifyCubeUp", &TFormMain::ac_SceneModifyCubeUpExecute);
    bind("ac_SceneModifyCubeDown", &TFormMain::ac_SceneModifyCubeDownExecute);
    bind("ac_SceneDelete", &TFormMain::ac_SceneDeleteExecute);
    bind("ac_SceneSelALL", &TFormMain::ac_SceneSelALLExecute);
    bind("ac_tilemill", &TFormMain::ac_tilemillExecute);
    bind("ac_tilemillForce", &TFormMain::ac_tilemillForceExecute);
    bind("ac_TourCheck", &TFormMain::ac_TourCheckExecute);
    bind("ac_SceneExport", &TFormMain::ac_SceneExportExecute);
    // Lets several commands share one handler and tells them apart by the tag:
    // "ac_Hotsopt_Add_Video" ends in ac_HotspotAddExecute(2). The handler and the tag are captured
    // by value because the lambda is called long after this helper's parameters are gone.
    auto bindTag = [this](const char* name, void (TFormMain::*handler)(int), int tag) {
        connect(commands_.value(QLatin1String(name)), &QAction::triggered, this,
                [this, handler, tag] { (this->*handler)(tag); });
    };
    bindTag("ac_Hotsopt_Add_Image", &TFormMain::ac_HotspotAddExecute, 1);
    bindTag("ac_Hotsopt_Add_Video", &TFormMain::ac_HotspotAddExecute, 2);
    bindTag("ac_Hotsopt_Add_Ploygonal", &TFormMain::ac_HotspotAddExecute, 3);
    bindTag("ac_Plugin_Add", &TFormMain::ac_PluginAddExecute, 1);
    bindTag("ac_Plugin_Add_Containe", &TFormMain::ac_PluginAddExecute, 2);
    bind("ac_Lensflare_Add", &TFormMain::ac_LensflareAddExecute);
    // Shortcuts are set on the commands alone and not on the context menu's items. The same key on
    // two enabled actions of one window would be ambiguous to Qt, and neither would be triggered.
    commands_.value(QStringLiteral("ac_RefreshDir"))->setShortcut(QKeySequence::Refresh);
    commands_.value(QStringLiteral("ac_RenameDir"))->setShortcut(Qt::Key_F2);

    // The workspace tree's context menu: its own captions, the same handlers.
    workspaceMenu_ = new QMenu(this);
    workspaceMenu_->setObjectName(QStringLiteral("pmWorkspace"));
    // The order here is the order in the menu, and the separators below depend on it.
    const std::pair<const char*, const char*> items[] = {
        {"ac_NewDir", "创建目录/文件夹"}, {"ac_NewPrj", "新建漫游项目"}, {"ac_NewGroup", "新建场景分组"},
        {"ac_RenameDir", "重命名"},       {"ac_DelDir", "删除"},         {"ac_CopyDir", "复制"},
        {"ac_PasteDir", "粘贴"},          {"ac_RefreshDir", "刷新"},
    };
    for (const auto& [name, caption] : items) {
        QAction* target = commands_.value(QLatin1String(name));
        // A separator before these three splits the eight entries into groups: three for creating,
        // rename with delete, copy with paste, and refresh alone.
        if (QLatin1String(name) == QLatin1String("ac_RenameDir") ||
            QLatin1String(name) == QLatin1String("ac_CopyDir") || QLatin1String(name) == QLatin1String("ac_RefreshDir"))
            workspaceMenu_->addSeparator();
        QAction* item = workspaceMenu_->addAction(target->icon(), QString::fromUtf8(caption));
        item->setObjectName(QStringLiteral("mi_") + QLatin1String(name));
        // The item triggers the command instead of calling the handler. QAction::trigger does
        // nothing on a disabled action, so an item has an effect only while its command is enabled
        // as well.
        connect(item, &QAction::triggered, target, &QAction::trigger);
        // The key is the command's name without the "mi_" prefix, so the popup code can use the
        // same names for items and commands.
        menuItems_.insert(QLatin1String(name), item);
    }
}

// The project and scene menus take the actions out of commands_ itself, so they follow later
// changes of state without further code. An entry "-" in the lists stands for a separator.
void TFormMain::createMenus()
{
    QMenu* project = menuBar()->addMenu(QStringLiteral("项目"));
    project->setObjectName(QStringLiteral("miProject"));
    for (const char* name : {"ac_NewDir", "ac_NewPrj", "ac_NewGroup", "-", "ac_RenameDir", "ac_DelDir", "-",
                             "ac_CopyDir", "ac_PasteDir", "-", "ac_RefreshDir", "-", "ac_TourCheck"}) {
        // Wrapped for the comparison because == on two const char* would compare addresses, not
        // text.
        if (QLatin1String(name) == QLatin1String("-"))
            project->addSeparator();
        else
            project->addAction(commands_.value(QLatin1String(name)));
    }
    QMenu* scene = menuBar()->addMenu(QStringLiteral("场景"));
    scene->setObjectName(QStringLiteral("miScene"));
    for (const char* name : {"ac_TourDefaultScene",
                             "ac_GroupDefaultScene",
                             "-",
                             "ac_ScenePreview",
                             "ac_SceneModifyCubeUp",
                             "ac_SceneModifyCubeDown",
                             "-",
                             "ac_Hotsopt_Add_Image",
                             "ac_Hotsopt_Add_Video",
                             "ac_Hotsopt_Add_Ploygonal",
                             "ac_Plugin_Add",
                             "ac_Plugin_Add_Containe",
                             "ac_Lensflare_Add",
                             "-",
                             "ac_SceneDelete",
                             "ac_SceneSelALL",
                             "-",
                             "ac_tilemill",
                             "ac_tilemillForce",
                             "ac_SceneExport",
                             "-",
                             "ac_OpenSyneditForm"}) {
        if (QLatin1String(name) == QLatin1String("-"))
            scene->addSeparator();
        else
            scene->addAction(commands_.value(QLatin1String(name)));
    }
    QMenu* system = menuBar()->addMenu(QStringLiteral("系统"));
    system->setObjectName(QStringLiteral("miSystem"));
    // The entries of this menu are not put into commands_, so command() does not find them and
    // updateCommandStates leaves them alone.
    QAction* settings = system->addAction(appIcon(IconId::Settings), QStringLiteral("设置"));
    settings->setObjectName(QStringLiteral("miSettings"));
    connect(settings, &QAction::triggered, this, &TFormMain::miSettingsClick);
    // No download page is configured for this build, so the check has no target yet.
    QAction* update = system->addAction(appIcon(IconId::Update), QStringLiteral("检查新版本"));
    update->setObjectName(QStringLiteral("miCheckUpdate"));
    update->setEnabled(false);
    system->addSeparator();
    QAction* about = system->addAction(appIcon(IconId::About), QStringLiteral("关于软件..."));
    about->setObjectName(QStringLiteral("miAbout"));
    connect(about, &QAction::triggered, this, &TFormMain::miAboutClick);
}

// Only builds the bar and returns it with the window as parent. Placing it in a tool bar area is
// left to the caller.
QToolBar* TFormMain::createToolBar()
{
    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("tbMain"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    // The text under the icon is the icon text set in createActions, so "新建项目(&J)" reads "新建项目"
    // here.
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const char* name : {"ac_NewDir", "ac_NewPrj", "ac_NewGroup", "-", "ac_RenameDir", "ac_DelDir", "-",
                             "ac_CopyDir", "ac_PasteDir", "ac_RefreshDir", "-", "ac_ScenePreview", "ac_tilemill",
                             "ac_SceneExport", "ac_OpenSyneditForm", "-", "ac_TourCheck"}) {
        if (QLatin1String(name) == QLatin1String("-"))
            bar->addSeparator();
        else
            bar->addAction(commands_.value(QLatin1String(name)));
    }
    return bar;
}

// Reads the focus and the copied path once and does not watch them, so code that changes either
// has to call this again, as ac_CopyDirExecute and removeFocusedNode do.
void TFormMain::updateCommandStates()
{
    const Tdirdata* node = focusedNode();
    // Without a focused node, ntRoot only serves to give commandState a valid type. The "node &&"
    // in the lines below then switches the commands off, whatever the root would allow.
    const ContextMenuState s = commandState(node ? node->NodeType : ntRoot, !state_.copiedPath.isEmpty());
    commands_.value(QStringLiteral("ac_NewDir"))->setEnabled(node && s.newFolder);
    commands_.value(QStringLiteral("ac_NewPrj"))->setEnabled(node && s.newProject);
    commands_.value(QStringLiteral("ac_NewGroup"))->setEnabled(node && s.newGroup);
    commands_.value(QStringLiteral("ac_RenameDir"))->setEnabled(node && s.rename);
    commands_.value(QStringLiteral("ac_DelDir"))->setEnabled(node && s.remove);
    commands_.value(QStringLiteral("ac_CopyDir"))->setEnabled(node && s.copy);
    commands_.value(QStringLiteral("ac_PasteDir"))->setEnabled(node && s.paste);
    // Refresh needs no node: its handler calls InitVST without looking at the focus.
    commands_.value(QStringLiteral("ac_RefreshDir"))->setEnabled(true);
}

void TFormMain::vstWorkspaceContextPopup(const QPoint& pos)
{
    const QModelIndex at = vstWorkspace_->indexAt(pos);
    // A click on the empty area below the nodes opens no menu.
    if (!at.isValid()) return;
    // A right click focuses the node as a left click would; the menu belongs to the focused node.
    if (vstWorkspace_->currentIndex() != at) vstWorkspace_->setCurrentIndex(at);
    // If the tree did not take the clicked node as its current one, no menu opens. The commands
    // work on the focused node and would otherwise act on another node than the one clicked.
    if (vstWorkspace_->currentIndex() != at) return;
    // The index was found valid above, so the node is read without a null test. The second
    // argument tells whether there is a copied folder to paste.
    const ContextMenuState s = contextMenuState(model_->node(at)->NodeType, !state_.copiedPath.isEmpty());
    if (!s.offered) return;
    menuItems_.value(QStringLiteral("ac_NewDir"))->setEnabled(s.newFolder);
    menuItems_.value(QStringLiteral("ac_NewPrj"))->setEnabled(s.newProject);
    menuItems_.value(QStringLiteral("ac_NewGroup"))->setEnabled(s.newGroup);
    menuItems_.value(QStringLiteral("ac_RenameDir"))->setEnabled(s.rename);
    menuItems_.value(QStringLiteral("ac_DelDir"))->setEnabled(s.remove);
    menuItems_.value(QStringLiteral("ac_CopyDir"))->setEnabled(s.copy);
    menuItems_.value(QStringLiteral("ac_PasteDir"))->setEnabled(s.paste);
    menuItems_.value(QStringLiteral("ac_RefreshDir"))->setEnabled(s.refresh);
    // popup() returns at once and leaves the menu open, so the menu has to be a member that
    // outlives this call. The position is in viewport coordinates, as indexAt expects, and is
    // therefore mapped through the viewport and not through the tree.
    workspaceMenu_->popup(vstWorkspace_->viewport()->mapToGlobal(pos));
}
