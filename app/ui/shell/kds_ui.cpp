#include "app/ui/shell/kds_ui.h"

#include "kit/controls/kelmar_icons.h"
#include "kit/controls/kelmar_style.h"
#include "app/state/kds_controller.h"
#include "kit/theme/kelmar_look.h"
#include "kit/theme/kelmar_theme.h"
#include "kit/theme/network_theme_controller.h"
#include "kit/theme/theme_choice.h"
#include "app/ui/core/kds_screen.h"
#include "app/ui/core/kds_theme.h"
#include "app/ui/shell/screen_awake.h"
#include "app/ui/shell/window_place.h"
#include "app/state/prefs_store.h"

#include <QDir>
#include <QEventLoop>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickImageProvider>
#include <QQuickStyle>
#include <QQuickWindow>

namespace {

bool interLoaded = false;

} // namespace

// The window's picture from before a change of mode, served to the view that fades it out.
class KdsUi::Snapshot : public QQuickImageProvider
{
public:
    Snapshot()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }

    QImage requestImage(const QString &, QSize *size, const QSize &) override
    {
        if (size)
            *size = image.size();
        return image;
    }

    QImage image;
};

void KdsUi::prepareApplication()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    QQuickStyle::setStyle(QStringLiteral("Basic"));
#ifdef Q_OS_WIN
    // The Windows program carries the typeface in its folder.
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
#else
    const QDir folder(QStringLiteral("/usr/share/fonts/opentype/inter"));
#endif
    for (const char *face : {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf",
                             "Inter-ExtraBold.otf"}) {
        const QString file = folder.filePath(QLatin1String(face));
        if (QFile::exists(file) && QFontDatabase::addApplicationFont(file) >= 0)
            interLoaded = true;
    }
    if (interLoaded) {
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(16);
        QGuiApplication::setFont(font);
    }
}

KdsUi::KdsUi(KdsController &controller, KelmarLook &look, NetworkThemeController &networkTheme, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_look(look)
    , m_engine(std::make_unique<QQmlApplicationEngine>())
    , m_screen(new KdsScreen(controller, look.choice(), this))
    , m_style(new KelmarStyle(this))
    , m_theme(new KdsTheme(this))
    , m_awake(new ScreenAwake(this))
    , m_snapshot(new Snapshot)
{
    if (!interLoaded)
        m_style->setFontFamily(QGuiApplication::font().family());
    m_screen->setNetworkTheme(&networkTheme);
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->addImageProvider(QStringLiteral("kelmaricon"), new KelmarIconProvider);
    m_engine->addImageProvider(QStringLiteral("kdssnapshot"), m_snapshot);
    KelmarStyle::install(*m_engine, m_style);
    KdsTheme::install(*m_engine, m_theme);
    applyTheme();
    connect(&look, &KelmarLook::changed, this, &KdsUi::applyTheme);
    connect(m_engine.get(), &QQmlApplicationEngine::warnings, this, [this](const QList<QQmlError> &warnings) {
        for (const QQmlError &w : warnings)
            m_errors.append(w.toString());
    });
}

KdsUi::~KdsUi()
{
    // The window's place is kept while the window still stands; the window and its items go
    // before the objects they read.
    m_placement.reset();
    m_engine.reset();
}

bool KdsUi::dark() const
{
    return m_look.dark();
}

void KdsUi::applyTheme()
{
    const KelmarTheme &theme = m_look.theme();
    // A change of mode on a shown window cross-fades from its picture before the change.
    if (m_window && m_window->isExposed() && theme.dark != m_theme->dark() && !m_look.reducedMotion()) {
        m_snapshot->image = m_window->grabWindow();
        m_theme->startFade(QStringLiteral("image://kdssnapshot/%1").arg(++m_fades));
    }
    m_style->apply(theme);
    m_style->setReducedMotion(m_look.reducedMotion());
    m_theme->setDark(theme.dark);
    // The toolkit's own controls in the window (text fields, tool tips, busy indicators) take the
    // theme's colours from the window's palette; the application palette stays the desktop's, which
    // "system" reads.
    if (m_window)
        kelmarApplyPalette(m_window, theme.controlsPalette());
}

bool KdsUi::load(const std::function<void()> &meanwhile)
{
    const QUrl root(QStringLiteral("qrc:/Kds/Ui/Shell/KdsApp.qml"));
    {
        // The views' types are loaded and compiled on the engine's loader thread while this one
        // keeps serving its events (the controller's first requests, started before, go on
        // meanwhile); the root is then made from the types already loaded.
        QQmlComponent types(m_engine.get(), root, QQmlComponent::Asynchronous);
        if (meanwhile)
            meanwhile();
        if (types.isLoading()) {
            QEventLoop wait;
            connect(&types, &QQmlComponent::statusChanged, &wait, &QEventLoop::quit);
            wait.exec();
        }
    }
    m_engine->setInitialProperties({{QStringLiteral("screen"), QVariant::fromValue(m_screen)}});
    m_engine->load(root);
    const QList<QObject *> roots = m_engine->rootObjects();
    m_window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!m_window) {
        if (m_errors.isEmpty())
            m_errors.append(QStringLiteral("the root screen did not load"));
        return false;
    }
    // The window exists now: its palette, before the first frame.
    applyTheme();
    // A threaded render loop draws and swaps a frame while this thread goes on, so by the time a
    // swap is seen here the screen may have changed already: the frame's content is noted when it
    // is taken (this thread waits in the synchronisation) and reported from the swap itself.
    connect(m_window, &QQuickWindow::beforeSynchronizing, this, [this] {
        m_syncedScreen = int(m_screen->screen());
        m_syncedTasks = m_controller.queue().active.size();
    }, Qt::DirectConnection);
    connect(m_window, &QQuickWindow::frameSwapped, this, [this] {
        const int drawn = m_syncedScreen;
        const qsizetype tasks = m_syncedTasks;
        if (drawn < 0)
            return;
        emit frameDrawn(drawn, tasks);
        if (m_framed.contains(drawn))
            return;
        m_framed.append(drawn);
        emit firstFrame(drawn, tasks);
    }, Qt::DirectConnection);
    return true;
}

void KdsUi::show()
{
    if (!m_window)
        return;
    m_window->show();
    m_awake->inhibit();
}

void KdsUi::showPlaced()
{
    if (!m_window)
        return;
    PrefsStore &prefs = m_controller.prefs();
    m_placement = std::make_unique<KdsWindowPlacement>(
        *m_window, [&prefs](const QString &key) { return prefs.read(key); },
        [&prefs](const QString &key, const std::optional<QString> &value) { prefs.write(key, value); });
    m_placement->show();
    m_awake->inhibit();
}

QStringList KdsUi::checkPages()
{
    QStringList failures;
    for (const char *page : {"Shell/LaunchView", "Bind/BindPlaceholder", "Shell/OfflineScreen", "Station/StationScreen",
                             "Assembly/AssemblyScreen", "Board/BoardScreen"}) {
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/Kds/Ui/%1.qml").arg(QLatin1String(page))));
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("screen"), QVariant::fromValue(m_screen)}}));
        if (!made)
            failures.append(QLatin1String(page) + QStringLiteral(": ") + component.errorString());
    }
    return failures;
}
