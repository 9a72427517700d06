// The application's look: Fusion with a light palette, a CJK font, a small style sheet, and tool
// tips that show at once and stay for a minute. Call once after the QApplication is made.
#pragma once

class QApplication;

void applyApplicationStyle(QApplication& app);
