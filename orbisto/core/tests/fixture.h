// Test helpers: a project made from the application folder's real template in a temporary folder.
#pragma once

#include "orbisto/core/project/createproject.h"
#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/testing/qtstrings.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <map>
#include <ostream>
#include <string>
#include <vector>

QString appFolder();

// Decodes UTF-16 LE (with or without mark), UTF-16 BE with mark, or UTF-8 bytes.
std::string asUtf8(const std::string& bytes);

class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override;

    std::string path(const std::string& rel) const { return ss(project) + rel; }
    std::string bytes(const std::string& rel) const { return read_file(path(rel)); }
    // The document at rel; fails the test when it does not load.
    XmlDocument doc(const std::string& rel) const;
    // Attribute of the first element at an absolute pugixml XPath in the document at rel.
    std::string attr(const std::string& rel, const std::string& xpath, const char* name) const;
    // Makes scene folders with a cube face and records them in group, in order.
    void importScenes(const QString& group, const std::vector<std::string>& names);
    std::string groupScenes(const QString& group) const { return "scene/" + ss(group) + "/GroupScenes.xml"; }
    // Bytes of every file below the project, by relative path.
    std::map<std::string, std::string> snapshot() const;

    TempDir dir;
    QString project;  // with trailing "/"
    QString group;    // the first group
};
