#pragma once

class QJsonValue;
class QObject;
class RavloPage;

// The bridge as the web runtime feeds it: the page's channel posts every message here, and the
// runtime tells it which page it answers and which island it serves. The runtime holds it only
// through this interface, so it needs nothing of the program's code.
class RavloChannel
{
public:
    virtual ~RavloChannel() = default;

    // Answers go to `page` from now on (its object tells when it is gone).
    virtual void attach(RavloPage *page) = 0;
    // No more answers or page calls; messages that still arrive are carried out unanswered.
    virtual void detach() = 0;
    // The island as the bridge reaches it (an object implementing RavloHandling), or none.
    virtual void setHost(QObject *host) = 0;
    // Whether the page is the one the island shows. Only that page sizes the island, sets its
    // chrome button or closes itself: the host has one of each for the app on screen. What a
    // parked page asks for of the first two is kept and carried out when it is shown again.
    virtual void setOnScreen(bool onScreen) = 0;
    // One message as the page posted it.
    virtual void receive(const QJsonValue &message) = 0;
    virtual QObject *channelObject() = 0;
};
