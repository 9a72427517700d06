// How long a scene with 200 hotspots takes to become a shown property tree: the scene document
// read from its bytes, 200 element nodes of 54 rows built from the image hotspot table, and the
// tree reset, expanded and painted. Prints the median of several runs per step.
//
//   build/bench/property_tree_bench [runs]      (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "orbisto/app/properties/editlinks.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/tables/elementtables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kHotspots = 200;

QByteArray sceneWithHotspots()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<spheon>\n\t<view hlookat=\"0\" />\n";
    for (int i = 0; i < kHotspots; ++i) {
        xml += QStringLiteral(
                   "\t<hotspot name=\"spot%1\" type=\"Image\" url=\"%FIRSTXML%/files/hotspot/arrow.png\" "
                   "ath=\"%2\" atv=\"-10\" scale=\"0.8\" distorted=\"true\" onclick=\"ORB_LoadScene(G1,S%1);\" "
                   "alpha=\"0.9\" zorder=\"%1\" />\n")
                   .arg(i)
                   .arg(i % 360 - 180)
                   .toUtf8();
    }
    return xml + "</spheon>\n";
}

// The hotspot group as the scene editor builds it: one node per hotspot, captioned with its name,
// the table's rows below.
std::unique_ptr<TPropertyNodes> buildTree(const XmlDocument& doc)
{
    auto nodes = std::make_unique<TPropertyNodes>();
    TScenePropertyData group;
    group.Caption = QStringLiteral("热点-(%1)").arg(kHotspots);
    group.Name = QStringLiteral("hotspot");
    group.Flag = flag_Hotspot_Root;
    TPropertyNode* top = nodes->root().append(group);
    for (const pugi::xml_node hotspot : xmlFindAll(doc.root(), "hotspot")) {
        TScenePropertyData element;
        element.Caption = element.Name = xmlAttr(hotspot, "name");
        element.Flag = flag_Hotspot_Name_Image;
        TPropertyNode* node = top->append(element);
        appendTableRows<TScenePropertyData>(node, imageHotspotTable(), hotspot);
        for (int r = 0; r < node->childCount(); ++r)
            node->child(r)->as<TScenePropertyData>()->Flag = node->child(r)->data().ValueType == vtHotSpotImageUrl
                                                                 ? flag_HotSpot_ImageUrl
                                                                 : flag_HotSpot_Property_Image;
    }
    return nodes;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QByteArray bytes = sceneWithHotspots();

    TPropertyTree tree;
    tree.setEditLink(new TScenePropertyEditLink(&tree));
    tree.resize(420, 700);
    tree.show();
    QApplication::processEvents();

    std::vector<double> load, build, showGroup, showAll;
    size_t rows = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        XmlDocument doc;
        if (!doc.loadBytes(bytes, QStringLiteral("scene.xml"), nullptr)) return 1;
        load.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        std::unique_ptr<TPropertyNodes> nodes = buildTree(doc);
        build.push_back(clock.nsecsElapsed() / 1e6);
        rows = 0;
        for (int e = 0; e < nodes->root().child(0)->childCount(); ++e)
            rows += size_t(nodes->root().child(0)->child(e)->childCount());

        // Shown as the scene tree opens it: the hotspot group expanded, the hotspots closed.
        clock.restart();
        tree.propertyModel()->reset(std::move(nodes));
        tree.expand(tree.propertyModel()->index(0, 0));
        tree.viewport()->repaint();
        showGroup.push_back(clock.nsecsElapsed() / 1e6);

        // Every hotspot opened as well: all 10,800 rows laid out.
        clock.restart();
        tree.expandAll();
        tree.viewport()->repaint();
        showAll.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("scene with %d hotspots, %zu rows, median of %d runs (ms)\n", kHotspots, rows, runs);
    std::printf("  read scene.xml (%lld bytes)        %7.2f\n", static_cast<long long>(bytes.size()), median(load));
    std::printf("  build the node records             %7.2f\n", median(build));
    std::printf("  reset, expand the group, paint     %7.2f\n", median(showGroup));
    std::printf("  expand every hotspot, paint        %7.2f\n", median(showAll));
    std::printf("  total (read + build + show group)  %7.2f\n", median(load) + median(build) + median(showGroup));
    return 0;
}
