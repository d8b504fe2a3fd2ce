#pragma once

#include "app/kitchen/stop_list.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class KdsController;

// The assembly point's and the stop list's operations as started tasks holding their own copies of
// the arguments.
namespace assemblyActions {

QCoro::Task<void> check(KdsController &controller, QString orderId, QString itemId, bool checked);
QCoro::Task<void> readyForPickup(KdsController &controller, QString orderId);
QCoro::Task<void> startAssembly(KdsController &controller, QString orderId);
QCoro::Task<void> remakeFromAssembly(KdsController &controller, QString taskId, QString reason);
QCoro::Task<void> overrideReady(KdsController &controller, QString orderId, QString login, QString password,
                                QString reason);
QCoro::Task<StopList> stopList(KdsController &controller);
QCoro::Task<void> setStop(KdsController &controller, QString variantId, std::optional<QString> reason, bool stopped);

} // namespace assemblyActions
