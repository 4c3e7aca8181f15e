#pragma once

#include "AgentIslands.h"
#include "MiniAppHost.h"

class LinkPreviewMetaCache;
class MotionPreference;
class UrlOpener;

// What the island stands on besides its screen, the model client and the speech engine: the
// agent's stores and services, the mini-apps', the cache of what answers' pages name, the
// desktop's opener of addresses and its reduce-motion switch. The program makes them and hands
// them in; all of them outlive the island.
struct IslandServices
{
    AgentIslandServices agent;
    MiniAppHostServices miniApps;
    LinkPreviewMetaCache &linkPreviews;
    UrlOpener &urls;
    MotionPreference &motion;
};
