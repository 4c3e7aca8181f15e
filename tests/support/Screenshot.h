#pragma once

#include <QImage>
#include <QString>

// Saves a rendered window as <BRIMLET_SCREENSHOT_DIR>/<name> when that variable names a folder,
// so a developer can look at what a test rendered. Returns false only when a save failed.
bool saveScreenshot(const QImage &image, const QString &name);
