/*
 * Builds the forms behind the menu's sheets on request from QML. Each method first checks what its
 * sheet needs on the current screen and gives null when that is missing, so callers must test the
 * result. A form is created without a parent and handed to the JavaScript engine, which frees it
 * once nothing there refers to it.
 */
#include "app/ui/sheets/sheet_forms.h"

#include "app/state/kds_controller.h"
#include "app/ui/sheets/remake_form.h"
#include "app/ui/sheets/screen_menu_model.h"
#include "app/ui/sheets/stop_list_form.h"
#include "app/ui/sheets/voice_form.h"
#include "app/kitchen/codes.h"

#include <QJSEngine>

SheetForms::SheetForms(QObject *parent)
    : QObject(parent)
{
}

SheetForms::~SheetForms() = default;

void SheetForms::setScreen(KdsScreen *screen)
{
    // Setting the same screen again stays silent, so nothing bound to the property is evaluated
    // anew.
    if (screen == m_screen)
        return;
    m_screen = screen;
    emit screenChanged();
}

RemakeForm *SheetForms::remakeForm(const QString &taskId)
{
    if (!m_screen)
        return nullptr;
    for (const KitchenTask &task : m_screen->controller().queue().recentlyReady) {
        if (task.id != taskId)
            continue;
        // The remake is sent (and its failure shown) even when the menu that made the form has
        // closed meanwhile.
        QPointer<KdsScreen> screen = m_screen.get();
        // The action captures the screen weakly and the task id by value, never this object, so it
        // does not depend on how long the maker lives.
        auto *form = new RemakeForm(task.orderNumber, task.items, std::nullopt, m_screen->strings(),
                                    [screen, taskId](const QString &reason) {
                                        if (!screen)
                                            return;
                                        screen->run(screen, screen->controller().act(taskId, QStringLiteral("remake"),
                                                                         QJsonObject{{QStringLiteral("reason"), reason}}));
                                    });
        QJSEngine::setObjectOwnership(form, QJSEngine::JavaScriptOwnership);
        return form;
    }
    return nullptr;
}

StopListForm *SheetForms::stopListForm()
{
    if (!m_screen || !ScreenMenuModel::stopListShown(m_screen->controller()))
        return nullptr;
    auto *form = new StopListForm(*m_screen);
    QJSEngine::setObjectOwnership(form, QJSEngine::JavaScriptOwnership);
    // This only starts the request: the form can be returned while it still reports loading.
    form->load();
    return form;
}

VoiceForm *SheetForms::voiceForm()
{
    if (!m_screen || !m_screen->controller().device())
        return nullptr;
    auto *form = new VoiceForm(*m_screen);
    QJSEngine::setObjectOwnership(form, QJSEngine::JavaScriptOwnership);
    return form;
}
