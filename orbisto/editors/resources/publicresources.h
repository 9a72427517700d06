// The shared resources of the open project: include/PublicResource.xml held in memory with its
// action, textstyle, style and lensflareset elements (found at any depth, in file order) and the
// file lists of the resource folders, with the commands of the resources editor. It answers the
// property trees' pick lists and the code editor's action code. One per window; UI thread only.
#pragma once

#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/editors/framework/noderecords.h"
#include "orbisto/editors/framework/picklists.h"
#include "orbisto/editors/framework/propertynodes.h"
#include "orbisto/editors/resources/actioncode.h"
#include "orbisto/editors/resources/editresult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

// A node of the resource tree: a top node (Name empty) or one entry of its kind.
struct TResourceViewerData {
    TResType ResType = rtAction;
    QString Name;  // element name, file path relative to the project, or plugin name
    QString Hint;  // tooltip: the file's full path
};

inline constexpr int kResTypeCount = rtPlugin + 1;

// The top node's caption: "动作脚本", "文本风格", ... "插件".
QString resTypeCaption(TResType type);
// Kinds kept as elements of the document (actions, text styles, styles, lens-flare sets).
bool isElementKind(TResType type);
// Kinds kept as files that the editor may delete (pictures to videos).
bool isFileKind(TResType type);
// Pictures shown in the picture panel (pictures, plane maps, hotspot images, map markers).
bool isPictureKind(TResType type);
// System actions (by the listed names, letter case ignored) and the text style or lens-flare set
// "default" cannot be deleted.
bool isReservedName(TResType type, const QString& name);

class TPublicResources : public TPickListSource, public TActionCodeStore {
public:
    TPublicResources();
    ~TPublicResources() override;

    // Reads the project's document and file lists. A missing document starts empty and is written at
    // the first change. A broken one is left as it is: false with error, no elements, and every
    // change refused with that error until the project is opened again.
    bool open(const QString& projectDir, QString* error);
    void close();
    bool isOpen() const { return !projectDir_.isEmpty(); }
    const QString& projectDir() const { return projectDir_; }
    // The document as it is in memory (and, after every change, on disk).
    const XmlDocument& document() const { return doc_; }
    // Reads the tree's file lists again (after an import added files).
    void reloadFiles();

    // The entries of a kind in list order, as the resource tree shows them.
    QList<TResourceViewerData> entries(TResType type) const;
    // An entry's text: its name or path; a lens-flare set "[name]" + its url without %FIRSTXML%.
    QString entryText(TResType type, int index) const;
    // The file list of a file or plugin kind.
    const QStringList& files(TResType type) const;

    // The elements of an element kind in file order; the one at index (null when out of range).
    std::vector<pugi::xml_node> elements(TResType type) const;
    pugi::xml_node element(TResType type, int index) const;
    // Name lookup: the first element of the kind with that name, letter case ignored.
    pugi::xml_node find(TResType type, const QString& name) const;

    // New action (with its "<!-- ActionName:" comment text), text style or style with just the
    // trimmed name; blank does nothing, a name the kind has (any case) is refused.
    EditResult newElement(TResType type, const QString& answer);
    // The url of a lens-flare set made from the picture at path: "%FIRSTXML%/" for the project
    // folder, "/" for "\". Refused with "请在当前项目路径中选择文件！" when the file is missing or the
    // path does not begin with the project folder (exact case).
    EditResult lensFlareUrl(const QString& path, QString* url) const;
    // Appends a lensflareset with name, url and one empty flare.
    EditResult newLensFlareSet(const QString& url, const QString& answer);
    // The refusal for deleting a reserved element: its name + " 为系统内定名称，不得删除！"; empty
    // when it may go.
    QString deleteRefusal(TResType type, int index) const;
    // Removes the element (reserved ones are refused).
    EditResult deleteElement(TResType type, int index);
    // Deletes the entry's file; only when it is gone it leaves the list. A plane-map picture also
    // takes its thumbnail and its line of include/picmap.xml (error: that index was not written).
    bool deleteFile(TResType type, int index, QString* error);

    // The property rows of an entry: the text-style table, one row per style attribute, or one
    // "Flare #n" group of the flare table per flare. Empty for other kinds.
    std::unique_ptr<TPropertyNodes> rows(TResType type, int index) const;
    // The message refusing value for row (a name another element of the kind has); empty when it
    // may be written.
    QString rowRefusal(TResType type, int index, const TPropertyNode& row, const QString& value) const;
    // Writes a row's value into the entry's element (a flare row into its flare) and saves.
    EditResult writeRow(TResType type, int index, const TPropertyNode& row, const QString& value);

    // The attribute commands of a style (see styleattributes.h).
    EditResult addStyleAttribute(int style, const QString& answer);
    EditResult deleteStyleAttribute(int style, int position);
    EditResult renameStyleAttribute(int style, const QString& oldName, const QString& newName);

    // "新增耀斑" appends an empty flare; "删除" removes one while another stays.
    EditResult addFlare(int set);
    bool canDeleteFlare(int set) const;
    EditResult deleteFlare(int set, int flare);

    // Pick lists: the files as the folders hold them now, the shared names from the document in
    // memory, skin lists and fonts from the skin source.
    QStringList pickList(PickList list) const override;
    // Action code: shared actions here, skin actions through the skin store.
    std::optional<QString> actionCode(ActionOwner owner, const QString& name) const override;
    bool setActionCode(ActionOwner owner, const QString& name, const QString& code, QString* error) override;

    // Where skin lists and skin actions come from (not owned). Null: read from the project's files.
    void setSkinSources(const TPickListSource* lists, TActionCodeStore* actions);

private:
    EditResult unusable() const;
    // Appends element (built by fill) to the document element and saves; undone when saving fails.
    EditResult appendAndSave(const char* tag, const std::function<void(pugi::xml_node)>& fill);

    QString projectDir_;
    XmlDocument doc_;
    QString loadError_;  // the document could not be read: nothing is written
    std::array<QStringList, kResTypeCount> files_;
    const TPickListSource* skinLists_ = nullptr;
    TActionCodeStore* skinActions_ = nullptr;
};
