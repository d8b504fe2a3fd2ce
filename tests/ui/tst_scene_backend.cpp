// How the screens are drawn: the choice from the setting, the environment and what the machine
// says, and the machine's signs that are read from the environment.
#include "app/entry/scene_backend.h"

#include <QQuickWindow>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

// Checks how the program picks between hardware and software drawing, from a pure choice over
// given inputs up to the process-wide effect. The choice is tried as a table of setting,
// environment values and hardware state. The probe and the applying step are then run for real
// under environment variables that are set for one scope and put back. The last test starts the
// watch for drawing failures and feeds it log lines from a second thread. The order of the tests
// matters, because the later ones change state that lasts for the whole process.
Q_DECLARE_METATYPE(HardwareDrawing)
Q_DECLARE_METATYPE(SceneBackend)

namespace {

// Sets an environment variable for the life of the object, then puts the old value back.
struct ScopedEnv
{
    // Holds its own copy of the name, so the destructor can still use it whatever happened to the
    // pointer that was passed in.
    QByteArray name;
    // Stays empty when the variable was not set before. That differs from a variable set to an
    // empty text, which is put back as empty and not removed.
    std::optional<QByteArray> old;

    ScopedEnv(const char *variable, const std::optional<QByteArray> &value)
        : name(variable)
    {
        // Asked before reading because qgetenv returns an empty array both for an unset variable
        // and for an empty one. The old value has to be taken before the lines below overwrite it.
        if (qEnvironmentVariableIsSet(variable))
            old = qgetenv(variable);
        if (value)
            qputenv(variable, *value);
        else
            qunsetenv(variable);
    }
    ~ScopedEnv()
    {
        // Objects in one scope are undone in reverse order, so two of them on the same variable
        // would still end with the value from before the first.
        if (old)
            qputenv(name.constData(), *old);
        else
            qunsetenv(name.constData());
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. The applying test relies on
// nobody having chosen the software renderer before it, and the watch comes last, so a new test
// that touches neither belongs above them.
class TestSceneBackend : public QObject
{
    Q_OBJECT

private slots:
    void choice_data()
    {
        // A dash stands for a value that is not given at all, so that an empty setting can be a
        // row of its own: "-" becomes nullopt while "" stays a given, empty text.
        QTest::addColumn<QString>("setting"); // "-" for none
        QTest::addColumn<QString>("quickBackend");
        QTest::addColumn<QString>("graphicsApi");
        QTest::addColumn<HardwareDrawing>("hardware");
        QTest::addColumn<SceneBackend>("backend");
        QTest::addColumn<bool>("apply");
        const auto none = QStringLiteral("-");
        const auto sw = SceneBackend::software;
        const auto hw = SceneBackend::platform;
        const auto available = HardwareDrawing::available;
        const auto unavailable = HardwareDrawing::unavailable;
        const auto unknown = HardwareDrawing::unknown;
        // The environment is left to Qt, whatever the setting and the machine say.
        QTest::newRow("QT_QUICK_BACKEND over the setting") << "hardware" << "software" << none << unavailable << hw << false;
        // When the environment decides, the row expects the platform backend together with apply
        // false, even with no GPU. The backend column then does not say what will draw, and apply
        // false is the part that counts.
        QTest::newRow("QT_QUICK_BACKEND on auto") << "auto" << "rhi" << none << unavailable << hw << false;
        QTest::newRow("QSG_RHI_BACKEND over the setting") << "software" << none << "opengl" << available << hw << false;
        // The setting forces either.
        QTest::newRow("software with a GPU") << "software" << none << none << available << sw << true;
        QTest::newRow("software, any case and blanks") << " Software " << none << none << unknown << sw << true;
        QTest::newRow("hardware without a GPU") << "hardware" << none << none << unavailable << hw << true;
        QTest::newRow("HARDWARE") << "HARDWARE" << none << none << unavailable << hw << true;
        // Auto: software only when there is certainly no hardware drawing.
        QTest::newRow("auto, no GPU") << "auto" << none << none << unavailable << sw << true;
        QTest::newRow("no setting, no GPU") << none << none << none << unavailable << sw << true;
        QTest::newRow("auto, GPU") << "auto" << none << none << available << hw << true;
        QTest::newRow("auto, not known") << "auto" << none << none << unknown << hw << true;
        QTest::newRow("no setting, not known") << none << none << none << unknown << hw << true;
        // Paired with the row for no setting: a given but empty text must end the same way as
        // none, in software when there is no GPU.
        QTest::newRow("empty setting, no GPU") << "" << none << none << unavailable << sw << true;
        // An unknown word counts as auto.
        QTest::newRow("unknown word, no GPU") << "fast" << none << none << unavailable << sw << true;
        QTest::newRow("unknown word, GPU") << "opengl" << none << none << available << hw << true;
        QTest::newRow("unknown word, not known") << "fast" << none << none << unknown << hw << true;
    }

    void choice()
    {
        QFETCH(QString, setting);
        QFETCH(QString, quickBackend);
        QFETCH(QString, graphicsApi);
        QFETCH(HardwareDrawing, hardware);
        QFETCH(SceneBackend, backend);
        QFETCH(bool, apply);
        // Turns the table's text into the optional the inputs take: "-" gives nullopt, "auto"
        // gives a filled optional holding "auto".
        const auto given = [](const QString &text) {
            return text == u"-" ? std::nullopt : std::optional<QString>(text);
        };
        SceneBackendInputs inputs;
        inputs.setting = given(setting);
        inputs.quickBackend = given(quickBackend);
        inputs.graphicsApi = given(graphicsApi);
        inputs.hardware = hardware;
        const SceneBackendChoice choice = chooseSceneBackend(inputs);
        QCOMPARE(choice.backend, backend);
        QCOMPARE(choice.apply, apply);
        // Only the presence of a reason is checked, not its wording, so the texts may change
        // without touching the table.
        QVERIFY(!choice.reason.isEmpty());
    }

    // Mesa told to draw in software draws in software, GPU or not.
    void mesaSoftwareSwitches_data()
    {
        QTest::addColumn<QString>("always");
        QTest::addColumn<QString>("gallium");
        // Each row uses one switch and leaves the other column empty, which the test turns into an
        // unset variable. Each switch has to be enough by itself.
        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=1") << "1" << "";
        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=true") << "true" << "";
        QTest::newRow("GALLIUM_DRIVER=llvmpipe") << "" << "llvmpipe";
        QTest::newRow("GALLIUM_DRIVER=softpipe") << "" << "softpipe";
    }

    void mesaSoftwareSwitches()
    {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
        // QSKIP returns from the test function, so on these platforms nothing below runs and the
        // environment is left untouched.
        QSKIP("Mesa's switches are read on Linux only");
#endif
        QFETCH(QString, always);
        QFETCH(QString, gallium);
        // An empty column unsets the variable instead of setting it to an empty text. Without
        // that, a switch already present in the shell running the tests could make a row pass for
        // the wrong reason.
        ScopedEnv a("LIBGL_ALWAYS_SOFTWARE", always.isEmpty() ? std::nullopt : std::optional(always.toUtf8()));
        ScopedEnv g("GALLIUM_DRIVER", gallium.isEmpty() ? std::nullopt : std::optional(gallium.toUtf8()));
        QCOMPARE(probeHardwareDrawing(), HardwareDrawing::unavailable);
    }

    // A GPU's driver choice says nothing against hardware drawing; what is left is the machine's.
    void hardwareGalliumDriverIsNoSign()
    {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
        QSKIP("Mesa's switches are read on Linux only");
#endif
        ScopedEnv a("LIBGL_ALWAYS_SOFTWARE", QByteArray("0"));
        ScopedEnv g("GALLIUM_DRIVER", QByteArray("radeonsi"));
        // Works out the expected answer from the machine itself, so the test holds both on a
        // desktop with a GPU and on a build server without one. QDir::System is needed because
        // device nodes are special files, which a plain file listing leaves out.
        const bool nodes = !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("card*"), QStringLiteral("renderD*")},
                                                                      QDir::System | QDir::AllEntries).isEmpty()
            || !QDir(QStringLiteral("/dev")).entryList({QStringLiteral("nvidia[0-9]*")}, QDir::System | QDir::AllEntries).isEmpty();
        QCOMPARE(probeHardwareDrawing(), nodes ? HardwareDrawing::available : HardwareDrawing::unavailable);
    }

    // With the environment saying how to draw, nothing is set; the setting "software" sets the
    // software renderer for the windows to come.
    void applying()
    {
        const QString before = QQuickWindow::sceneGraphBackend();
        // A precondition: if the software renderer were already chosen, the last comparison below
        // would pass without applySceneBackend doing anything.
        QVERIFY(before != u"software");
        {
            ScopedEnv quick("QT_QUICK_BACKEND", QByteArray("software"));
            const SceneBackendChoice left = applySceneBackend(QStringLiteral("hardware"));
            QVERIFY(!left.apply);
            // Compared while the variable is still set, because the scope's end puts the
            // environment back.
            QCOMPARE(QQuickWindow::sceneGraphBackend(), before);
        }
        ScopedEnv quick("QT_QUICK_BACKEND", std::nullopt);
        // Both variables are cleared for the second half, since either of them alone would take
        // the decision away from the setting.
        ScopedEnv rhi("QSG_RHI_BACKEND", std::nullopt);
        const SceneBackendChoice chosen = applySceneBackend(QStringLiteral("software"));
        QCOMPARE(chosen.backend, SceneBackend::software);
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    }

    void failureMessages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("failure");
        // The rows marked as failures are lines about building the drawing pipeline. The others
        // show that neither the word "Failed" nor a quoted failure inside the program's own line
        // is enough to count as one.
        QTest::newRow("pipeline state") << "Failed to build graphics pipeline state" << true;
        QTest::newRow("Direct3D shader") << "HLSL shader compilation failed: <anonymous>:3:45: E5000: syntax error" << true;
        QTest::newRow("no graphics interface") << "Failed to create RHI (backend 2)" << true;
        QTest::newRow("a QML warning") << "qrc:/KdsApp.qml:12: TypeError: Cannot read property" << false;
        QTest::newRow("a font") << "Failed to load font Inter" << false;
        QTest::newRow("the program's own line") << "KDS: the hardware path cannot draw (HLSL shader compilation failed)" << false;
        QTest::newRow("empty") << "" << false;
    }

    void failureMessages()
    {
        QFETCH(QString, message);
        QFETCH(bool, failure);
        QCOMPARE(isHardwareDrawingFailure(message), failure);
    }

    // The failure is seen from the render thread, reported once on the window's thread, and written
    // once however many frames repeat it; other messages pass. Last: the watch stays for the process.
    void watchSeesTheFirstFailureOnce()
    {
        // These are static because the handler below has to be a plain function pointer: a lambda
        // converts to one only when it captures nothing, and it can still reach static variables.
        // The counters are atomic as the messages come from another thread.
        static QtMessageHandler original = nullptr;
        static std::atomic<int> written{0};
        static std::atomic<int> others{0};
        original = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (isHardwareDrawingFailure(message))
                ++written;
            else if (message.contains(QLatin1String("something else")))
                ++others;
            else if (original)
                original(type, context, message);
        });
        QQuickWindow window;
        int calls = 0;
        QString seen;
        QThread *thread = nullptr;
        watchHardwareDrawing(window, [&](const QString &reason) {
            ++calls;
            seen = reason;
            // Inside the callback this check can only leave the callback, not the test, so the
            // thread is also kept and compared again after the wait.
            QCOMPARE(QThread::currentThread(), window.thread());
            thread = QThread::currentThread();
        });
        QVERIFY(!hardwareDrawingFailed());
        std::thread render([] {
            // Two hundred equal failures stand for frames that keep failing. The one different
            // line after them shows that ordinary messages still get through once the failure is
            // known.
            for (int i = 0; i < 200; ++i)
                qWarning("Failed to build graphics pipeline state");
            qWarning("something else");
        });
        render.join();
        // Already true straight after the join, with no event loop run in between: the flag is set
        // on the failing thread, while the callback has to wait for the window's thread to handle
        // events.
        QVERIFY(hardwareDrawingFailed());
        QTRY_COMPARE(calls, 1);
        QVERIFY(seen.contains(QLatin1String("pipeline")));
        QCOMPARE(thread, window.thread());
        // Gives a second report time to arrive. Without the pause, the next check would only
        // repeat what the retried comparison has just seen.
        QTest::qWait(50);
        QCOMPARE(calls, 1);
        // Of 200 failure lines one reaches the handler installed above, so the other 199 are held
        // back before it, while the unrelated line is passed on.
        QCOMPARE(written.load(), 1);
        QCOMPARE(others.load(), 1);
        qInstallMessageHandler(original);
    }
};

// The test class has Q_OBJECT and is declared in a source file, so its generated moc code is
// included after it.
QTEST_MAIN(TestSceneBackend)
#include "tst_scene_backend.moc"
