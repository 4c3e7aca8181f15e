#include "MiniAppWebViewKeeping.h"

namespace {

// Before the web runtime is loaded no app has been shown, so nothing is parked.
class NoWebViews final : public MiniAppWebViewKeeping
{
public:
    bool hasParked(const QString &) const override { return false; }
    void discard(const QString &) override { }
    void invokeActivityAction(const QString &, const QString &, MiniAppActivityAction) override { }
    void pauseMediaPlayback(const QString &, const QString &) override { }
    void invokeChromeAction(const QString &) override { }
};

NoWebViews s_none;
MiniAppWebViewKeeping *s_installed = nullptr;

} // namespace

MiniAppWebViewKeeping &MiniAppWebViewKeeping::current()
{
    return s_installed ? *s_installed : static_cast<MiniAppWebViewKeeping &>(s_none);
}

void MiniAppWebViewKeeping::install(MiniAppWebViewKeeping *keeper)
{
    s_installed = keeper;
}
