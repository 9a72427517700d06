// Qt's own Chinese texts (standard dialog buttons such as 确定/取消/是/否, context menus of text
// boxes), loaded whatever the system language is: the interface is Chinese throughout.
#pragma once

class QCoreApplication;

// Installs Qt's qtbase_zh_CN translation on app; false when it cannot be found or loaded (the
// standard texts then stay English). Call once after the application object is made.
bool installChineseTranslations(QCoreApplication& app);
