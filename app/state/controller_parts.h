#pragma once

#include "app/state/controller_options.h"
#include "app/state/kds_binding.h"
#include "app/state/kds_context.h"
#include "app/state/kds_edge_route.h"
#include "app/state/kds_refresh_loop.h"
#include "app/state/kds_tap_queue.h"

// The screen controller's parts, each made after the ones it calls: the context they share, the
// edge route (asked by the loop and the queue as their KdsServerRoute), the refresh loop and the tap
// queue (which never call each other: the controller wires the signals of one to the other), and the
// binding over them.
struct KdsControllerParts
{
    KdsControllerParts(KelmarLanguage &language, NetworkJoin &join, PrefsStore &prefs, KelmarThemeChoice &themeChoice,
                       SecureStore &secure, KdsVoice &voice, KdsState &state, KdsStatus &status,
                       const KdsControllerOptions &options, std::function<void(bool)> notify)
        : context(language, join, prefs, themeChoice, secure, voice, state, status, options.requestTimeout,
                  std::move(notify))
        , edge(context)
        , loop(context, options, edge)
        , taps(context, edge, options.replayBackoff)
        , binding(context, edge, loop, taps)
    {
    }

    KdsContext context;
    KdsEdgeRoute edge;
    KdsRefreshLoop loop;
    KdsTapQueue taps;
    KdsBinding binding;
};
