/*
 * Saves a rendered image when a folder is configured; a null image then fails.
 */
#include "Screenshot.h"

bool saveScreenshot(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("BRIMLET_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return true;
    return !image.isNull() && image.save(folder + QLatin1Char('/') + name);
}
