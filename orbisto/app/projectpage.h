// The "项目" page: the picture shown without a project, the project summary (cover, name, date,
// size, scene count), the local web server and publishing boxes, the tour property tab "常规" and
// the shared resources tab "资源".
// Shows what it is given; reads nothing itself. UI thread only.
#pragma once

#include "orbisto/core/preview/serveraddress.h"
#include "orbisto/core/shell/projectopen.h"

#include <QWidget>

class CoverPicture;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TPropertyTree;
class TResourcePage;

class ProjectPage : public QWidget {
    Q_OBJECT
public:
    explicit ProjectPage(QWidget* parent = nullptr);

    // The picture for the state without a project, over the whole page, or the project's summary.
    void showNoProject(bool noProject);
    bool noProjectShown() const;
    void setSummary(const ProjectSummary& summary);
    void setProjectName(const QString& name);
    void clearSummary();
    // The tour property tree ("常规"), the shared resources ("资源") and their property tree.
    TPropertyTree* tourTree() const { return tourTree_; }
    TResourcePage* resourcePage() const { return resourcePage_; }
    TPropertyTree* resourceTree() const;
    // Shows the "资源" tab.
    void showResources();
    QTabWidget* tourTabs() const { return tourTabs_; }
    // The publishing box: the chosen base folder, kept for the rest of the run.
    QString publishFolder() const;
    void setPublishFolder(const QString& folder);
    // The local web server box: the "WebServer" button, the address label, the "HTML5" label
    // and the QR code of the address; with several network interfaces a list picks the address.
    QPushButton* serverButton() const { return serverButton_; }
    bool serverAddressShown() const;
    void showServerAddresses(const QList<LanAddress>& addresses, int port);
    void hideServerAddresses();

signals:
    void choosePublishFolderClicked();  // "选择目标路径"
    void publishClicked();              // "发布"
    void tourCheckClicked();            // "检查漫游"

private:
    void showServerAddress(int index);
    QWidget* createSummary();
    QWidget* createServerBox();
    QWidget* createPublishBox();
    QWidget* createTourTabs();

    QStackedWidget* stack_;
    CoverPicture* cover_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* size_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* publishFolder_ = nullptr;
    QTabWidget* tourTabs_ = nullptr;
    TPropertyTree* tourTree_ = nullptr;
    TResourcePage* resourcePage_ = nullptr;
    QPushButton* serverButton_ = nullptr;
    QLabel* serverAddress_ = nullptr;
    QLabel* serverHtml5_ = nullptr;
    QComboBox* serverChoice_ = nullptr;
    QLabel* serverQr_ = nullptr;
    QList<LanAddress> serverAddresses_;
    int serverPort_ = 0;
};
