// The process set-up the embedded browsers need, made before the QApplication exists: the
// Chromium flags, no sandbox when running as root, a runtime folder, shared OpenGL contexts.
#pragma once

void prepareWebEngine();
