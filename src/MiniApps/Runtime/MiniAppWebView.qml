import QtQuick
import QtWebChannel
import QtWebEngine

// One mini-app page: the island shows through where the page draws nothing, media plays without
// a click first, and every navigation and new window is decided by the page's controller.
WebEngineView {
    required property QtObject page

    backgroundColor: "transparent"
    settings.playbackRequiresUserGesture: false
    settings.javascriptCanOpenWindows: false
    settings.localContentCanAccessRemoteUrls: false
    webChannel: WebChannel {}

    onNavigationRequested: request => page.decideNavigation(request)
    onNewWindowRequested: request => page.decideNewWindow(request)
    onLoadingChanged: info => page.loadingChanged(info.status)
    onRenderProcessTerminated: () => page.renderProcessEnded()
    // Camera, microphone, location, screen sharing and the like are never given to an app.
    onFeaturePermissionRequested: (origin, feature) => grantFeaturePermission(origin, feature, false)
}
