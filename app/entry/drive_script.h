#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QQuickItem;
class QQuickWindow;

// Goes through the program's screens the way a person does, from a script: the end-to-end tests
// use it where no test framework reaches the program (the Windows build run under Wine). Items are
// found by their objectName anywhere in the window. One step a line; blank lines and lines starting
// with # are skipped:
//   wait NAME [SECONDS]     until an item named NAME is shown (a trailing * matches any ending)
//   type NAME TEXT          focuses the field NAME and types TEXT key by key
//   tap NAME [PROPERTY]     taps NAME's centre; with PROPERTY, taps again until that is true
//   key KEY                 presses and lets go of KEY (as Qt writes it: "F3", "Return", "5"),
//                           to whatever has the focus, as a keyboard or a bump bar does
//   shot FILE               saves the window's picture as a PNG file
//   pause SECONDS           lets the program run on its own for a while
//   quit                    leaves the program with code 0
// Each step is written to standard error as "KDS: drive <step>" (a typed text as its length only);
// a step that fails writes "KDS: drive failed: <step>" and ends the program with code 3.
class DriveScript : public QObject
{
    Q_OBJECT

public:
    // Longest script read, in bytes.
    static constexpr qint64 maxBytes = 64 * 1024;

    DriveScript(QQuickWindow &window, QStringList steps, QObject *parent = nullptr);

    // The steps of a script file; none (with the reason in `error`) when it cannot be read.
    static std::optional<QStringList> read(const QString &path, QString *error);

    // Runs the steps in order on the UI thread.
    QCoro::Task<void> run();

private:
    QCoro::Task<bool> step(QString line);
    QCoro::Task<bool> waitShown(QString name, int ms);
    QCoro::Task<bool> tap(QString name, QString property);
    QQuickItem *find(const QString &name) const;
    bool type(const QString &name, const QString &text);
    bool key(const QString &written);
    void click(QQuickItem *item);

    QQuickWindow &m_window;
    QStringList m_steps;
    ulong m_time = 0;
};
