#pragma once

#include "app/state/controller_options.h"
#include "app/state/kds_binding.h"
#include "app/state/kds_context.h"
#include "app/state/kds_edge_route.h"
#include "app/state/kds_refresh_loop.h"
#include "app/state/kds_tap_queue.h"

// The screen controller's parts, made together because each one calls on the others: the context
// they share, the edge route, the refresh loop, the tap queue and the binding.
struct KdsControllerParts
{
    KdsControllerParts(KelmarLanguage &language, NetworkJoin &join, PrefsStore &prefs, KelmarThemeChoice &themeChoice,
                       SecureStore &secure, KdsVoice &voice, KdsState &state, const KdsControllerOptions &options,
                       std::function<void()> notify)
        : context(language, join, prefs, themeChoice, secure, voice, state, options.requestTimeout, std::move(notify))
        , edge(context, loop)
        , loop(context, options, edge, taps, binding)
        , taps(context, loop)
        , binding(context, edge, loop, taps)
    {
    }

    KdsContext context;
    KdsEdgeRoute edge;
    KdsRefreshLoop loop;
    KdsTapQueue taps;
    KdsBinding binding;
};
