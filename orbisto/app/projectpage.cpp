/*
 * Builds a page whose stack switches between a painted placeholder and a splitter with a scrolling
 * summary column and the property tabs. The create functions run once in the constructor and fill
 * the member pointers that the other methods use. Values only flow in: the setters copy texts into
 * labels and the cover, while clicks in the publishing box leave as signals. The server box also
 * keeps its address list and port, so that a later choice in the list can rebuild the links and
 * the QR code.
 */
#include "orbisto/app/projectpage.h"

#include "orbisto/app/icons.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/resources/resourcepage.h"
#include "orbisto/core/preview/qrcode.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

// The cover picture, scaled to the width the page gives it (320 × 160 down to 240 × 120) so the
// summary column can narrow on small screens; the text below is laid out under it, never over it.
class CoverPicture : public QWidget {
public:
    explicit CoverPicture(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("imgCover"));
        setMaximumWidth(kWidth);
        // The height depends on the width alone: the fixed vertical policy keeps spare height
        // away, and the height-for-width flag makes the layout ask heightForWidth().
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void setPicture(const QPixmap& picture)
    {
        picture_ = picture;
        update();
    }
    const QPixmap& picture() const { return picture_; }
    QSize sizeHint() const override { return {kWidth, kWidth / 2}; }
    QSize minimumSizeHint() const override { return {kMinWidth, kMinWidth / 2}; }
    bool hasHeightForWidth() const override { return true; }
    // Half the width, counted up to 320 at most: a width of 280 gives 140, and 400 still gives
    // 160.
    int heightForWidth(int width) const override { return qMin(width, kWidth) / 2; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe9, 0xee, 0xf5));
        p.drawRoundedRect(rect(), 4, 4);
        // With no picture, or one that could not be loaded, only the rounded background is shown.
        if (picture_.isNull()) return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Fits the whole picture in without distortion. A 1000 × 1000 picture in a 320 × 160
        // widget becomes 160 × 160, with background left on both sides once it is centred.
        QRect target(QPoint(), picture_.size().scaled(size(), Qt::KeepAspectRatio));
        target.moveCenter(rect().center());
        p.drawPixmap(target, picture_);
    }

private:
    static constexpr int kWidth = 320;
    static constexpr int kMinWidth = 240;  // also keeps the column wide enough for its one-line values
    QPixmap picture_;
};

namespace {

// The picture of the state without a project: what the application is and how to begin.
class NoProjectPicture : public QWidget {
public:
    explicit NoProjectPicture(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("pnlNoProject")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient bg(0, 0, 0, height());
        bg.setColorAt(0, QColor(0xf7, 0xfa, 0xfe));
        bg.setColorAt(1, QColor(0xe9, 0xf0, 0xfa));
        p.fillRect(rect(), bg);
        // Everything below is placed relative to this point. It lies 60 pixels above the middle
        // because the texts reach 170 pixels below it, so they end 110 pixels below the middle.
        const QPoint c = rect().center() - QPoint(0, 60);
        p.setPen(QPen(QColor(0x2f, 0x74, 0xd0, 36), 2));
        // Half-axes grow from 70 × 22 to 254 × 82 around the logo, which is drawn afterwards so
        // that it covers the lines.
        for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(c), 70.0 + i * 46, 22.0 + i * 15);
        appIcon(IconId::AppLogo).paint(&p, QRect(c.x() - 48, c.y() - 48, 96, 96));
        QFont title = font();
        title.setPixelSize(26);
        title.setBold(true);
        p.setFont(title);
        p.setPen(QColor(0x1f, 0x3b, 0x66));
        p.drawText(QRect(0, c.y() + 70, width(), 40), Qt::AlignHCenter, QStringLiteral("全景漫游系统制作平台"));
        QFont hint = font();
        hint.setPixelSize(14);
        p.setFont(hint);
        p.setPen(QColor(0x5f, 0x6b, 0x7a));
        p.drawText(QRect(0, c.y() + 120, width(), 24), Qt::AlignHCenter,
                   QStringLiteral("在左侧“我的全景”上单击右键，新建一个漫游项目"));
        p.drawText(QRect(0, c.y() + 146, width(), 24), Qt::AlignHCenter,
                   QStringLiteral("或选择一个已有的项目、场景分组开始编辑"));
    }
};

// Scrolls its column up and down only: never narrower than the column needs, however low.
class ColumnScrollArea : public QScrollArea {
public:
    // The page switches the horizontal scroll bar off, so a column narrower than its content would
    // be cut with no way to reach the rest. The minimum width is therefore the content's own
    // minimum plus room for the vertical bar, whether that bar is showing or not.
    QSize minimumSizeHint() const override
    {
        const int column = widget() ? widget()->minimumSizeHint().width() : 0;
        return {column + verticalScrollBar()->sizeHint().width(), QScrollArea::minimumSizeHint().height()};
    }
};

// The label has no parent yet; the layout it is added to gives it one, and with that an owner.
QLabel* valueLabel(const char* name)
{
    auto* l = new QLabel;
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setWordWrap(true);
    return l;
}

}  // namespace

ProjectPage::ProjectPage(QWidget* parent) : QWidget(parent), stack_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("tsProject"));
    // The summary column scrolls rather than squeezing its boxes into each other on a small screen.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("pnlProjectSummary"));
    auto* left = new QVBoxLayout(column);
    left->setContentsMargins(14, 14, 8, 14);
    left->setSpacing(12);
    // Each create function makes one box and sets members that the setters use without a null
    // check, so all of them have to run in the constructor.
    left->addWidget(createSummary());
    left->addWidget(createServerBox());
    left->addWidget(createPublishBox());
    left->addStretch();
    auto* scroll = new ColumnScrollArea;
    scroll->setObjectName(QStringLiteral("sbProjectSummary"));
    scroll->setWidget(column);
    // The column follows the width of the scroll area, which lets the cover shrink and the labels
    // wrap. Without this it would keep a size of its own.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumWidth(440);  // the full-size cover and its box; more width goes to the property tree
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget() turns the background filling on, so this has to come after it.
    column->setAutoFillBackground(false);

    auto* tabs = new QWidget;
    auto* right = new QVBoxLayout(tabs);
    right->setContentsMargins(6, 14, 14, 14);
    right->addWidget(createTourTabs());

    // The property tree gives up width first when the window narrows; the divider lets the user choose.
    auto* project = new QSplitter(Qt::Horizontal);
    project->setObjectName(QStringLiteral("splitProject"));
    project->addWidget(scroll);
    project->addWidget(tabs);
    project->setStretchFactor(0, 1);
    project->setStretchFactor(1, 2);
    // Starting widths, which the splitter scales to the width it really gets; the stretch factors
    // above matter on later resizing.
    project->setSizes({360, 424});
    project->setChildrenCollapsible(false);

    // The order fixes the indices: 0 is the placeholder and 1 the project, as showNoProject() and
    // noProjectShown() expect. Further pages must be added after these two.
    stack_->addWidget(new NoProjectPicture(this));
    stack_->addWidget(project);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
}

QWidget* ProjectPage::createSummary()
{
    auto* box = new QGroupBox(QStringLiteral("项目信息"));
    cover_ = new CoverPicture;
    name_ = valueLabel("lblProjectName");
    date_ = valueLabel("lblCreateDate");
    size_ = valueLabel("lblFileSize");
    count_ = valueLabel("lblSceneCount");
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    form->addRow(QStringLiteral("项目名称："), name_);
    form->addRow(QStringLiteral("创建日期："), date_);
    form->addRow(QStringLiteral("文件大小："), size_);
    form->addRow(QStringLiteral("场景总数："), count_);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(10);
    layout->addWidget(cover_, 0, Qt::AlignHCenter);
    layout->addLayout(form);
    return box;
}

QWidget* ProjectPage::createServerBox()
{
    auto* box = new QGroupBox(QStringLiteral("本地服务"));
    serverButton_ = new QPushButton(QStringLiteral("WebServer"));
    serverButton_->setObjectName(QStringLiteral("btnWebServer"));
    serverAddress_ = new QLabel;
    serverAddress_->setObjectName(QStringLiteral("lblServerAddress"));
    serverHtml5_ = new QLabel;
    serverHtml5_->setObjectName(QStringLiteral("lblServerHtml5"));
    for (QLabel* link : {serverAddress_, serverHtml5_}) {
        link->setTextFormat(Qt::RichText);
        link->setOpenExternalLinks(true);  // in the system's web browser
        // Both links stay hidden until showServerAddresses() has an address for them, as do the
        // list and the QR code below.
        link->hide();
    }
    serverChoice_ = new QComboBox;
    serverChoice_->setObjectName(QStringLiteral("cbServerAddress"));
    serverChoice_->setToolTip(QStringLiteral("本机有多个网络连接时，选择手机所在网络的地址"));
    serverChoice_->hide();
    // activated() comes only from a choice by the user, not from setCurrentIndex(), so
    // showServerAddress() can set the index without being called again.
    connect(serverChoice_, &QComboBox::activated, this, &ProjectPage::showServerAddress);
    serverQr_ = new QLabel;
    serverQr_->setObjectName(QStringLiteral("imgServerQr"));
    serverQr_->setToolTip(QStringLiteral("用手机扫描二维码，在同一网络中浏览漫游"));
    serverQr_->hide();

    auto* links = new QVBoxLayout;
    links->setSpacing(4);
    links->addWidget(serverAddress_);
    links->addWidget(serverHtml5_);
    links->addWidget(serverChoice_);
    links->addStretch();
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(serverButton_, 0, Qt::AlignTop);
    layout->addLayout(links, 1);
    layout->addWidget(serverQr_, 0, Qt::AlignTop);
    return box;
}

// Asks for the label's own hidden flag. isVisible() would also be false whenever the page itself
// is not on screen, for example behind another tab.
bool ProjectPage::serverAddressShown() const
{
    return !serverAddress_->isHidden();
}

void ProjectPage::showServerAddresses(const QList<LanAddress>& addresses, int port)
{
    // Kept with the port because a choice in the list delivers nothing but an index. Both must be
    // stored before showServerAddress() is called below.
    serverAddresses_ = addresses;
    serverPort_ = port;
    serverChoice_->clear();
    for (const LanAddress& a : addresses) serverChoice_->addItem(QStringLiteral("%1 (%2)").arg(a.ip, a.interfaceName));
    // A single address leaves nothing to choose, so the list appears only from two on.
    serverChoice_->setVisible(addresses.size() > 1);
    showServerAddress(0);
    serverAddress_->show();
    serverHtml5_->show();
    serverQr_->show();
}

void ProjectPage::showServerAddress(int index)
{
    // Covers -1 and an empty list; the texts and the QR code then stay as they were.
    if (index < 0 || index >= serverAddresses_.size()) return;
    const QString address = serverAddress(serverAddresses_[index].ip, serverPort_);
    const auto link = [](const QString& href, const QString& text) {
        // Escaping keeps a quote mark in the address from ending the attribute. Both places are
        // filled in one pass, so a "%2" inside the address is not replaced.
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text.toHtmlEscaped());
    };
    serverAddress_->setText(link(address, address));
    serverHtml5_->setText(link(html5Address(address), QStringLiteral("HTML5")));
    // Keeps the list in step with the links when the call did not come from the list.
    serverChoice_->setCurrentIndex(index);
    // The code holds the plain address, not the HTML5 one.
    serverQr_->setPixmap(QPixmap::fromImage(qrCodeImage(address, 3)));
}

// Only hides the widgets: the stored addresses and the texts remain until the next
// showServerAddresses().
void ProjectPage::hideServerAddresses()
{
    // The casts give the braced list a single element type; with QLabel and QComboBox pointers
    // mixed it could not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(serverAddress_), static_cast<QWidget*>(serverHtml5_),
                       static_cast<QWidget*>(serverChoice_), static_cast<QWidget*>(serverQr_)})
        w->hide();
}

QWidget* ProjectPage::createPublishBox()
{
    auto* box = new QGroupBox(QStringLiteral("发布到本地"));
    auto* choose = new QPushButton(QStringLiteral("选择目标路径"));
    choose->setObjectName(QStringLiteral("btnSelectPath"));
    publishFolder_ = new QLineEdit;
    publishFolder_->setObjectName(QStringLiteral("edtBuildPath"));
    // The path can be selected and copied but not typed, so it changes only through
    // setPublishFolder().
    publishFolder_->setReadOnly(true);
    publishFolder_->setPlaceholderText(QStringLiteral("请先选择目标路径"));
    auto* publish = new QPushButton(QStringLiteral("发布"));
    publish->setObjectName(QStringLiteral("btnBuild2Local"));
    auto* check = new QPushButton(QStringLiteral("检查漫游"));
    check->setObjectName(QStringLiteral("btnTourCheck"));
    connect(choose, &QPushButton::clicked, this, &ProjectPage::choosePublishFolderClicked);
    connect(publish, &QPushButton::clicked, this, &ProjectPage::publishClicked);
    connect(check, &QPushButton::clicked, this, &ProjectPage::tourCheckClicked);
    auto* layout = new QGridLayout(box);
    layout->addWidget(choose, 0, 0);
    layout->addWidget(check, 0, 1);
    layout->addWidget(publish, 0, 2);
    layout->addWidget(publishFolder_, 1, 0, 1, 3);
    return box;
}

// Empty until setPublishFolder() has been called with a folder.
QString ProjectPage::publishFolder() const
{
    return publishFolder_->text();
}

void ProjectPage::setPublishFolder(const QString& folder)
{
    publishFolder_->setText(folder);
    // The tooltip shows the whole path when the box is too narrow for it.
    publishFolder_->setToolTip(folder);
    // setText() leaves the cursor at the end, which scrolls a long path to its tail; position 0
    // shows its beginning.
    publishFolder_->setCursorPosition(0);
}

QWidget* ProjectPage::createTourTabs()
{
    tourTabs_ = new QTabWidget;
    tourTabs_->setObjectName(QStringLiteral("pcTourProperty"));
    tourTree_ = new TPropertyTree;
    tourTree_->setObjectName(QStringLiteral("vstTourEditor"));
    resourcePage_ = new TResourcePage;
    // addTab() takes both widgets over, which is why they are made without a parent.
    tourTabs_->addTab(tourTree_, QStringLiteral("常规"));
    tourTabs_->addTab(resourcePage_, QStringLiteral("资源"));
    return tourTabs_;
}

TPropertyTree* ProjectPage::resourceTree() const
{
    return resourcePage_->editorTree();
}

void ProjectPage::showResources()
{
    tourTabs_->setCurrentWidget(resourcePage_);
}

void ProjectPage::showNoProject(bool noProject)
{
    stack_->setCurrentIndex(noProject ? 0 : 1);
}

bool ProjectPage::noProjectShown() const
{
    return stack_->currentIndex() == 0;
}

void ProjectPage::setSummary(const ProjectSummary& s)
{
    name_->setText(s.name);
    date_->setText(s.dateTime);
    size_->setText(s.sizeText);
    count_->setText(s.sceneCountText);
    // An empty or unreadable path gives a null pixmap, which CoverPicture paints as plain
    // background, so the cover of the previous project does not linger.
    cover_->setPicture(QPixmap(s.coverPath));
}

// Changes the name alone; the other values and the cover stay, and no picture is loaded again.
void ProjectPage::setProjectName(const QString& name)
{
    name_->setText(name);
}

void ProjectPage::clearSummary()
{
    // Goes through setSummary() so that clearing touches the same fields as filling.
    setSummary(ProjectSummary());
}
