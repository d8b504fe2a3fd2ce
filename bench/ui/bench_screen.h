#pragma once

// One bound screen of the program inside a benchmark, made as the program makes it: the settings
// and protected stores (holding the server's address and the device token), the joined network,
// language, theme choice, controller, network theme, look and window. The speaker is silent.

#include "memory_secure_store.h"
#include "silent_speaker.h"
#include "task_wait.h"
#include "app/state/kds_controller.h"
#include "app/state/prefs_store.h"
#include "app/ui/shell/kds_ui.h"
#include "kit/connect/network_directory.h"
#include "kit/connect/network_join.h"
#include "kit/i18n/kelmar_language.h"
#include "kit/theme/kelmar_look.h"
#include "kit/theme/network_theme_controller.h"
#include "kit/theme/theme_choice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSize>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>
#include <optional>

// The stores, filled before anything reads them.
struct BenchStores
{
    BenchStores(const QString &server, const QString &token)
        : prefs(dir.filePath(QStringLiteral("kds.ini"))), secure(std::make_shared<MemorySecureStore::Data>())
    {
        prefs.write(QStringLiteral("coreUrl"), server);
        secure->values.insert(QStringLiteral("deviceToken"), token);
    }

    auto writer()
    {
        return [this](const QString &key, const std::optional<QString> &value) { prefs.write(key, value); };
    }
    auto reader()
    {
        return [this](const QString &key) { return prefs.read(key); };
    }

    QTemporaryDir dir;
    PrefsStore prefs;
    std::shared_ptr<MemorySecureStore::Data> secure;
};

struct BenchScreen : BenchStores
{
    // `options` holds what the benchmark sets (poll, live channel, time limits); the protected
    // store and the speaker are set here. The views are loaded; the window is neither sized nor shown.
    BenchScreen(const QString &server, const QString &token, KdsControllerOptions options)
        : BenchStores(server, token), join(directory, writer(), std::nullopt),
          language(QStringLiteral("ru"), writer()), theme(std::nullopt, writer()),
          controller(language, join, prefs, theme, withStores(std::move(options), secure)),
          networkTheme(reader(), writer()), look(theme, &networkTheme, reader(), writer()),
          ui(controller, look, networkTheme)
    {
        if (!ui.load())
            qFatal("the views do not load");
    }

    // Sizes and shows the window, starts the controller, and runs the event loop until the station
    // shows `cards` active tasks or `limitMs` pass; gives whether it does.
    bool showStation(QSize size, qsizetype cards, int limitMs)
    {
        ui.window()->resize(size);
        ui.show();
        waitForTask(controller.start());
        QElapsedTimer settle;
        settle.start();
        while (controller.queue().active.size() < cards && settle.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return controller.queue().active.size() >= cards;
    }

    NetworkDirectory directory{QString(), QString()};
    NetworkJoin join;
    KelmarLanguage language;
    KelmarThemeChoice theme;
    KdsController controller;
    NetworkThemeController networkTheme;
    KelmarLook look;
    KdsUi ui;

private:
    static KdsControllerOptions withStores(KdsControllerOptions options,
                                           const std::shared_ptr<MemorySecureStore::Data> &secure)
    {
        options.secure = std::make_unique<MemorySecureStore>(secure);
        options.speaker = &SilentSpeaker::make;
        return options;
    }
};
