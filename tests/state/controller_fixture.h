#pragma once

// A controller built the way the entry builds it, over a settings file in a temporary folder and a
// protected store in memory, so a test can prepare and inspect both.

#include "kit/connect/network_directory.h"
#include "kit/connect/network_join.h"
#include "kit/i18n/kelmar_language.h"
#include "memory_secure_store.h"
#include "silent_speaker.h"
#include "app/state/controller_test_seam.h"
#include "app/state/kds_controller.h"
#include "app/state/prefs_store.h"
#include "task_wait.h"
#include "kit/theme/theme_choice.h"

#include <QTemporaryDir>

#include <memory>

struct ControllerFixture
{
    QTemporaryDir dir;
    std::unique_ptr<PrefsStore> prefs;
    std::shared_ptr<MemorySecureStore::Data> secure = std::make_shared<MemorySecureStore::Data>();
    std::unique_ptr<NetworkDirectory> directory;
    std::unique_ptr<NetworkJoin> join;
    std::unique_ptr<KelmarLanguage> language;
    std::unique_ptr<KelmarThemeChoice> theme;
    std::unique_ptr<KdsController> controller;

    ControllerFixture()
        : prefs(std::make_unique<PrefsStore>(dir.filePath(QStringLiteral("kds.ini"))))
    {
    }

    // Builds the collaborators from what the stores hold now, as the entry does.
    KdsController &build(KdsControllerOptions options = {}, const QString &directoryUrl = QString())
    {
        const auto read = [p = prefs.get()](const QString &key) { return p->read(key); };
        const auto write = [p = prefs.get()](const QString &key, const std::optional<QString> &value) {
            p->write(key, value);
        };
        directory = std::make_unique<NetworkDirectory>(directoryUrl, QString());
        join = std::make_unique<NetworkJoin>(*directory, write, NetworkJoin::restore(read));
        language = KelmarLanguage::restore(read, write, [] { return QStringLiteral("ru"); });
        theme = KelmarThemeChoice::restore(read, write);
        if (!options.secure)
            options.secure = std::make_unique<MemorySecureStore>(secure);
        if (!options.speaker)
            options.speaker = &SilentSpeaker::make;
        controller = std::make_unique<KdsController>(*language, *join, *prefs, *theme, std::move(options));
        return *controller;
    }

    void start() { waitForTask(controller->start()); }
};
